// A hostile state file for a board drawn from the input: a real state of that board with the input's
// changes made to it, loaded through the slot loader, then run and drawn. A state that is refused leaves
// the machine as it was.

#include <cstdio>
#include <cstdlib>

#include "cartridge/mapper.h"
#include "fuzz.h"
#include "output/audio.h"
#include "output/video.h"
#include "state/slots.h"

namespace {

constexpr size_t SCREEN_BYTES = 256 * 240 * 2;

// Changes of a few bytes, each at an offset in the whole file or in the board's part of it, and a cut.
void change(FuzzedDataProvider& input, Bytes& file) {
    const size_t board = board_block_offset();
    const size_t board_size = file.size() - SCREEN_BYTES > board ? file.size() - SCREEN_BYTES - board : 1;
    for (int i = 0; i < 64 && input.remaining_bytes() > 1; ++i) {
        const auto where = input.ConsumeIntegral<uint32_t>();
        const size_t offset = where & 1 ? board + (where >> 1) % board_size : (where >> 1) % file.size();
        size_t at = offset;
        for (const uint8_t byte : input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(1, 8))) {
            if (at < file.size()) file[at++] = byte;
        }
    }
    if (input.ConsumeBool()) file.resize(input.ConsumeIntegralInRange<size_t>(0, file.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const TestCartridge cartridge = fuzz_cartridge(input);
    boot(cartridge);
    audio_set_sink([](int16_t) {}, 44100);
    fuzz_bus_accesses(input, input.ConsumeIntegralInRange(0, 40));
    const Bytes file = save_state();
    if (file.empty()) {
        std::fprintf(stderr, "the state of mapper %d was not saved\n", cartridge.mapper);
        std::abort();
    }
    Bytes changed = file;
    change(input, changed);
    if (load_state(changed) != 0 && save_state() != file) {
        std::fprintf(stderr, "a refused state of mapper %d changed the machine\n", cartridge.mapper);
        std::abort();
    }
    fuzz_check_windows();
    run_frames(1);
    fuzz_bus_accesses(input, 20);
    fuzz_check_windows();
    fuzz_draw(input);
    audio_set_sink(nullptr, 44100);
    return 0;
}
