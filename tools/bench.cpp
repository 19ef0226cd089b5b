// tovak-bench: what a frame costs. scripts/bench runs it, natively and under callgrind, and makes a table.
//
// A console load is the demo cartridge, on its own board or on one of the heavy ones, through the whole of
// machine_run_frame: drawn at 1x without a filter, and with its sound mixed at 44,100 Hz. A filter load
// draws one frame of the demo over and over. --brief runs few frames, for callgrind's sake.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cartridge/cartridge.h"
#include "cartridge/mmc3.h"
#include "core/bus.h"
#include "core/cpu.h"
#include "core/host.h"
#include "core/machine.h"
#include "core/ppu.h"
#include "output/audio.h"
#include "output/video.h"
#include "platform/headless/headless.h"

namespace {

constexpr const char* DEMO_PATH = TOVAK_BINARY_DIR "/demo.nes";
constexpr double CONSOLE_FPS = 60.0988;
constexpr int CYCLES_PER_FRAME = 29781;
constexpr int WARM_UP_FRAMES = 16;

uint64_t allocations;
uint64_t allocations_in_frames;
bool frame_skipped;
int16_t last_sample;
bool sample_changed;

// --- The boards. The demo lives in the last 8 KB of PRG ROM, which they all fix in place; it needs its CHR
// ROM in order and horizontal mirroring -------------------------------------------------------------------

void write(int address, int value) { cpu_bus_write(address, value); }

void set_up_mmc3() {
    int reg = 0;
    for (const int bank : {0, 2, 4, 5, 6, 7}) {
        write(0x8000, reg++);
        write(0x8001, bank);
    }
    write(0xA000, 1);
    write(0xC000, 250);  // the scanline counter runs with its IRQ off, as the demo has no handler
    write(0xC001, 0);
}

void set_up_mmc5() {
    write(0x5101, 3);
    for (int i = 0; i < 8; ++i) write(0x5120 + i, i);
    write(0x5105, 0x50);
    write(0x5015, 3);
    for (const int pulse : {0, 4}) {
        write(0x5000 + pulse, 0xB8);  // half duty, endless, at volume 8
        write(0x5002 + pulse, 253 - 16 * pulse);
        write(0x5003 + pulse, 0);
    }
}

void set_up_namco163() {
    for (int i = 0; i < 8; ++i) write(0x8000 + i * 0x800, i);
    for (int i = 0; i < 4; ++i) write(0xC000 + i * 0x800, 0xE0 + i / 2);
    write(0xF800, 0xFF);  // the channel count comes first, then the address wraps to the wave
    write(0x4800, 0x70);
    for (int i = 0; i < 0x40; ++i) write(0x4800, i % 16 * 0x11);
    for (int channel = 0; channel < 8; ++channel) {
        // 32 samples to the wave, from 440 Hz up, at volume 4.
        for (const int value : {0, 0, 0xF2 - 16 * channel, 0, 0, 0, 0, 0x74}) write(0x4800, value);
    }
}

void set_up_vrc7() {
    for (int i = 0; i < 8; ++i) write(0xA000 + i / 2 * 0x1000 + i % 2 * 0x10, i);
    write(0xE000, 1);
    const auto write_fm = [](int reg, int value) {
        write(0x9010, reg);
        write(0x9030, value);
    };
    for (int voice = 0; voice < 6; ++voice) {
        write_fm(0x30 + voice, 0x44);  // an instrument with vibrato that holds its note
        write_fm(0x10 + voice, 0x22 + 24 * voice);
        write_fm(0x20 + voice, 0x19);  // key on, in the fourth octave
    }
}

struct BoardLoad {
    const char* name;
    uint16_t mapper;
    void (*set_up)();
    bool has_sound;
    BoardVariant variant = VARIANT_NONE;
};

constexpr BoardLoad DEMO{"demo", 0, [] {}, false};
constexpr BoardLoad BOARD_LOADS[] = {
    DEMO,
    {"mmc3", 4, set_up_mmc3, false},
    {"mmc5", 5, set_up_mmc5, true},
    {"namco163", 19, set_up_namco163, true},
    {"vrc7", 85, set_up_vrc7, true, VARIANT_MIRROR_HORIZONTAL},  // the wiring with the FM ports
};

struct FilterLoad {
    const char* name;
    FilterKind filter;
    uint8_t scale;
};

constexpr FilterLoad FILTER_LOADS[] = {
    {"ntsc-2x", FILTER_NTSC, 2},    {"ntsc-4x", FILTER_NTSC, 4},
    {"none-4x", FILTER_NONE, 4},    {"bilinear-4x", FILTER_BILINEAR, 4},
    {"scale2x", FILTER_SCALE2X, 2}, {"scale3x", FILTER_SCALE3X, 3},
    {"scale4x", FILTER_SCALE4X, 4}, {"hq2x", FILTER_HQ2X, 2},
    {"hq3x", FILTER_HQ3X, 3},       {"hq4x", FILTER_HQ4X, 4},
};

// --- Running them ----------------------------------------------------------------------------------------

void set_filter(FilterKind filter, uint8_t scale) {
    video_settings.filter = filter;
    video_settings.scale = scale;
    video_set_mode(VIDEO_KEEP, VIDEO_KEEP, VIDEO_KEEP, VIDEO_KEEP, true);
}

void take_sample(int16_t sample) {
    sample_changed |= sample != last_sample;
    last_sample = sample;
}

// Leaves the demo under way on the board. Returns 1 on failure.
[[nodiscard]] int start_demo(const BoardLoad& board) {
    set_filter(FILTER_NONE, 1);
    if (cart_load_ines(DEMO_PATH)) return 1;
    cart_info.mapper = board.mapper;
    cart_info.variant = board.variant;
    if (machine_reset(RESET_NEW_CARTRIDGE)) return 1;
    audio_set_sink(take_sample, 44100);
    board.set_up();
    cpu.cycle_budget = 0;  // those cycles belonged to no instruction
    for (int frame = 0; frame < WARM_UP_FRAMES; ++frame) machine_run_frame();
    return 0;
}

// Whether anything is heard with the CPU stopped and the APU's channels off.
bool board_sounds() {
    write(0x4015, 0);
    for (int frame = 0; frame < 2; ++frame) {
        sample_changed = false;
        for (int cycle = 0; cycle < CYCLES_PER_FRAME; ++cycle) cpu_tick();
    }
    return sample_changed;
}

// scripts/bench has callgrind count this function, by name, and nothing else.
[[gnu::noinline]] void counted_frame(void (*frame)()) {
    const uint64_t before = allocations;
    frame();
    allocations_in_frames += allocations - before;
}

void measure(benchmark::State& state, void (*frame)()) {
    allocations_in_frames = 0;
    for ([[maybe_unused]] auto iteration : state) counted_frame(frame);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto frames = static_cast<double>(state.iterations());
    state.counters["fps"] = {frames, benchmark::Counter::kIsRate};
    state.counters["real_time_x"] = {frames / CONSOLE_FPS, benchmark::Counter::kIsRate};
    state.counters["allocations"] = static_cast<double>(allocations_in_frames);
    state.counters["peak_mb"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

void run_board(benchmark::State& state, const BoardLoad& board) {
    if (start_demo(DEMO)) return state.SkipWithError("the demo does not start");
    const Screen expected = ppu_screen;
    if (start_demo(board) || ppu_screen != expected) return state.SkipWithError("the picture is wrong");

    frame_skipped = false;
    measure(state, [] {
        frame_skipped |= ppu.skip_render != 0;
        machine_run_frame();
    });

    if (frame_skipped) state.SkipWithError("frames were skipped");
    if (board.mapper == 4 && (!mmc3_irq.latch || mmc3_irq.reload)) {
        state.SkipWithError("the scanline counter stands still");
    }
    if (board_sounds() != board.has_sound) state.SkipWithError("the board's sound is wrong");
}

void run_filter(benchmark::State& state, const FilterLoad& load) {
    if (start_demo(DEMO)) return state.SkipWithError("the demo does not start");
    set_filter(load.filter, load.scale);
    video_draw_frame();  // the first one may build a table
    measure(state, [] { video_draw_frame(); });
    if (video_settings.filter != load.filter || video_settings.scale != load.scale) {
        state.SkipWithError("the mode was refused");
    }
}

// A console load plays the whole tune, which takes in several timeline snapshots; a brief one, half a bar.
void register_loads(bool brief) {
    const auto add = [](const auto& load, auto run, int frames) {
        benchmark::RegisterBenchmark(load.name, run, load)->Iterations(frames)->Unit(benchmark::kMicrosecond);
    };
    for (const BoardLoad& load : BOARD_LOADS) add(load, run_board, brief ? 64 : 2048);
    for (const FilterLoad& load : FILTER_LOADS) add(load, run_filter, brief ? 6 : 512);
}

}  // namespace

// Every allocation, of the C++ library and SDL as well, passes through here on its way to the C library.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t nmemb, size_t size);
void* __libc_realloc(void* ptr, size_t size);

void* malloc(size_t size) noexcept { return ++allocations, __libc_malloc(size); }
void* calloc(size_t nmemb, size_t size) noexcept { return ++allocations, __libc_calloc(nmemb, size); }
void* realloc(void* ptr, size_t size) noexcept { return ++allocations, __libc_realloc(ptr, size); }
}
// NOLINTEND(bugprone-reserved-identifier)

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const bool brief = argc == 2 && std::string_view(argv[1]) == "--brief";
    if (!brief && benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    headless_load_settings();
    video_settings.scale = 1;
    if (machine_init(DEMO_PATH)) machine_shutdown(1);

    register_loads(brief);
    benchmark::RunSpecifiedBenchmarks();
    machine_shutdown(0);
}
