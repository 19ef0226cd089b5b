/*
 * This code turns the fuzzer's bytes into boards, bus accesses and screen filters, and stops the
 * process when a check fails. All the draws take from one `FuzzedDataProvider`, which is used up
 * as they go. Their order and ranges therefore decide what a stored input means: a draw that is
 * added, moved or resized changes everything drawn after it.
 */
#include "fuzz.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "cartridge/mapper.h"
#include "core/host.h"
#include "output/video.h"
#include "util/bytes.h"

const std::vector<int>& fuzz_mappers() {
    // The 256 numbers are tried once, on the first call. Callers draw an index up to `size() - 1`,
    // so the list must not be empty.
    static const std::vector<int> numbers = [] {
        std::vector<int> supported;
        for (int number = 0; number < 256; ++number) {
            if (mapper_is_supported(number)) supported.push_back(number);
        }
        return supported;
    }();
    return numbers;
}

BoardVariant fuzz_variant(FuzzedDataProvider& input) {
    // -1 stands for no variant, and 0 to 9 are cast straight to the enum, so the range must follow
    // the enum's values.
    const auto code = input.ConsumeIntegralInRange<int>(-1, 9);
    return code < 0 ? VARIANT_NONE : static_cast<BoardVariant>(code);
}

TestCartridge fuzz_cartridge(FuzzedDataProvider& input) {
    constexpr struct {
        int prg_kb, chr_kb;
    } sizes[] = {{16, 0}, {16, 8}, {32, 8}, {48, 24}, {32, 0}, {128, 128}, {80, 40}, {256, 0}, {512, 256}};
    const auto& mappers = fuzz_mappers();
    const auto size = sizes[input.ConsumeIntegralInRange<size_t>(0, std::size(sizes) - 1)];
    constexpr Mirroring mirrorings[] = {MIRROR_HORIZONTAL, MIRROR_VERTICAL, MIRROR_FOUR_SCREEN};
    // A braced list is evaluated from left to right, so the fields draw from the input in the
    // order written here, after the size above.
    return {.mapper = mappers[input.ConsumeIntegralInRange<size_t>(0, mappers.size() - 1)],
            .prg_kb = size.prg_kb,
            .chr_kb = size.chr_kb,
            .variant = fuzz_variant(input),
            .quirk = input.ConsumeIntegral<GameQuirk>(),
            .battery = input.ConsumeBool(),
            .mirroring = mirrorings[input.ConsumeIntegralInRange<size_t>(0, 2)],
            .mode = input.ConsumeBool() ? MODE_PAL : MODE_NTSC};
}

void fuzz_bus_accesses(FuzzedDataProvider& input, int count) {
    constexpr uint16_t low_registers[] = {0x2000, 0x4010, 0x4100, 0x4200, 0x4800, 0x5000, 0x5100,
                                          0x5200, 0x5800, 0x5C00, 0x5FF0, 0x6000, 0x7EF0, 0x7FF0};
    // Stops when the input runs dry, because the provider would then keep returning zeros and
    // repeat one access.
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        const auto kind = input.ConsumeIntegral<uint8_t>();
        uint16_t address = input.ConsumeIntegral<uint16_t>();
        // The high byte picks one of the 14 bases and the low four bits are added: 0x0213 gives
        // entry 2, 0x4100, plus 3, which is 0x4103.
        if (kind & 0x80) address = low_registers[(address >> 8) % std::size(low_registers)] + (address & 0xF);
        // Two of the four values write, one reads and one lets the machine run for up to 300
        // cycles.
        switch (kind & 3) {
            case 0: (void)peek(address); break;
            case 1: run_cycles(input.ConsumeIntegralInRange(1, 300)); break;
            default:
                // An OAM DMA is a read of $4014 and a string of accesses; the CPU's program makes those.
                if (address != 0x4014) poke(address, input.ConsumeIntegral<uint8_t>());
        }
    }
}

void fuzz_draw(FuzzedDataProvider& input) {
    constexpr FilterKind filters[] = {FILTER_NONE,    FILTER_SCALE2X, FILTER_SCALE3X,
                                      FILTER_SCALE4X, FILTER_HQ2X,    FILTER_HQ3X,
                                      FILTER_HQ4X,    FILTER_NTSC,    FILTER_BILINEAR};
    const FilterKind filter = filters[input.ConsumeIntegralInRange<size_t>(0, std::size(filters) - 1)];
    const auto palette = input.ConsumeIntegralInRange<uint8_t>(PALETTE_PAL, PALETTE_GREEN);
    // The scale is the filter's own, so no filter is paired with a size it does not produce.
    video_set_mode(video_filter_own_scale(filter), filter, VIDEO_KEEP, palette, false);
    if (video_draw_frame() != 0) {
        std::fprintf(stderr, "the frame was not drawn\n");
        std::abort();
    }
}

void fuzz_check_windows() {
    if (!windows_are_inside_their_memory()) {
        std::fprintf(stderr, "a window of mapper %d has left its memory\n", cart_info.mapper);
        // Aborting is what makes the fuzzer record the input as a failure; the mapper is printed
        // first, as nothing after this runs.
        std::abort();
    }
}
