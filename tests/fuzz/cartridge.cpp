// A hostile cartridge image and battery file: loaded on a board drawn from the input, written to, run, and
// started again from the battery file that it left.

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>

#include "cartridge/banking.h"
#include "cartridge/mapper.h"
#include "fuzz.h"

namespace {

constexpr size_t HEADER = 16;

// An image of the sizes its header gives, held to 512 KB of PRG and 256 KB of CHR, its content repeated.
Bytes padded_image(const Bytes& start) {
    Bytes header(start.begin(), start.begin() + std::min(start.size(), HEADER));
    header.resize(HEADER);
    std::copy_n("NES\x1A", 4, header.begin());
    header[4] = std::max(1, header[4] % 33);
    header[5] %= 33;
    const bool trainer = header[6] & 4;
    const size_t size = HEADER + (trainer ? 512 : 0) + header[4] * 16 * KB + header[5] * 8 * KB;
    Bytes image(size, 0xFF);
    std::copy(header.begin(), header.end(), image.begin());
    const auto content = std::span(start).subspan(std::min(start.size(), HEADER));
    for (size_t at = HEADER; !content.empty() && at < size; at += content.size()) {
        std::copy_n(content.begin(), std::min(content.size(), size - at), image.begin() + at);
    }
    return image;
}

bool start(const std::string& path, BoardVariant variant, GameQuirk quirk) {
    machine_quit_request = 0;
    if (cart_load_ines(path)) return false;
    cart_info.variant = variant;
    cart_info.quirk = quirk;
    if (variant == VARIANT_MIRROR_HORIZONTAL) set_mirroring(MIRROR_HORIZONTAL);
    if (variant == VARIANT_MIRROR_VERTICAL) set_mirroring(MIRROR_VERTICAL);
    return machine_reset(RESET_NEW_CARTRIDGE) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        boot();
        return true;
    }();
    (void)started;

    FuzzedDataProvider input(data, size);
    const BoardVariant variant = fuzz_variant(input);
    const auto quirk = input.ConsumeIntegral<GameQuirk>();
    const int mapper = fuzz_mappers()[input.ConsumeIntegralInRange<size_t>(0, fuzz_mappers().size() - 1)];
    general_settings.mode = static_cast<ModeSetting>(input.ConsumeIntegralInRange<int>(MODE_AUTO, MODE_PAL));
    const bool as_given = input.ConsumeBool();
    const Bytes battery = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 40 * KB));
    const Bytes accesses = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 2 * KB));
    Bytes image = input.ConsumeRemainingBytes<uint8_t>();
    if (!as_given) image = padded_image(image);
    if (image.size() >= 8) {
        image[6] = (image[6] & 0x0F) | (mapper << 4);
        image[7] = (image[7] & 0x0F) | (mapper & 0xF0);
    }

    // The running cartridge must not write its battery file over this one.
    cart_release();
    const std::string path = test_folder() + "/game.nes";
    const std::string battery_path = test_folder() + "/game.prb";
    write_file(path, image);
    std::remove(battery_path.c_str());
    if (!battery.empty()) write_file(battery_path, battery);

    if (!start(path, variant, quirk)) return 0;
    fuzz_check_windows();
    FuzzedDataProvider bus(accesses.data(), accesses.size());
    fuzz_bus_accesses(bus, 400);
    run_frames(2);
    fuzz_check_windows();
    if (machine_reset(RESET_SOFT)) return 0;
    fuzz_bus_accesses(bus, 100);
    fuzz_check_windows();

    // Loading it again saves the battery file, and starts from it.
    if (!start(path, variant, quirk)) return 0;
    run_frames(1);
    fuzz_check_windows();
    return 0;
}
