/*
 * Starts the emulated machine, runs it frame by frame and shuts it down. machine_main loads the
 * settings, initialises everything and enters the GUI; machine_main_loop then repeats
 * machine_run_frame until a quit is requested. Start-up and reset share reset_hardware and
 * finish_reset, with the host's parts set up between the two. Control passes through shared flags:
 * machine_reset_kind tells the reset code how deep to go, and machine_frame_running ends a frame.
 */
#include "core/machine.h"

#include <cstdlib>
#include <ctime>

#include "cartridge/banking.h"
#include "cartridge/cartridge.h"
#include "cartridge/mapper.h"
#include "core/apu.h"
#include "core/bus.h"
#include "core/cpu.h"
#include "core/general_settings.h"
#include "core/host.h"
#include "core/ports.h"
#include "core/ppu.h"
#include "core/timing.h"
#include "frontend/cmdline.h"
#include "frontend/gui.h"
#include "frontend/joysticks.h"
#include "frontend/settings.h"
#include "frontend/settings_words.h"
#include "output/audio.h"
#include "output/video.h"
#include "state/slots.h"
#include "state/timeline.h"
#include "util/os.h"

uint8_t machine_quit_request;
ResetKind machine_reset_kind;
uint8_t machine_paused;
uint8_t machine_frame_running;
uint8_t machine_gui;
std::optional<unsigned> machine_fixed_seed;

namespace {

constexpr int WARM_UP_CYCLES = 8;

void seed_random_numbers() { std::srand(machine_fixed_seed.value_or(std::time(nullptr))); }

// The filters need room to work in, and fullscreen needs OpenGL.
void reconcile_video_settings() {
    auto& video = video_settings;
    // The order matters: the scale is raised before it is copied to windowed_scale, and the
    // software renderer rules out fullscreen before fullscreen is tested.
    if (video.scale == 1 && video.filter != FILTER_NONE) video.scale = 2;
    if (video.renderer == RENDERER_SOFTWARE) video.fullscreen = 0;
    if (video.fullscreen) video.windowed_scale = video.scale;
}

// The board comes before the CPU, which reads its reset vector through the board's windows. The reset
// button does not reach the cartridge: its windows stay as the board left them.
[[nodiscard]] int reset_hardware() {
    if (machine_powering_on()) {
        chr_map_8k(0);
        prg_reset_banks();
    }
    apu_reset();
    ppu_reset();
    if (mapper_setup(cart_info.mapper & 0xFF)) return 1;
    cpu_reset();
    port_setup();
    return 0;
}

// The PPU and the APU are running while the CPU still goes through its reset sequence.
void finish_reset() {
    for (int cycle = 0; cycle < WARM_UP_CYCLES; ++cycle) {
        ppu_step();
        apu_step();
        // No CPU cycle runs here, so the odd/even state is flipped by hand.
        cpu.odd_cycle ^= 1;
    }
    cpu_bus_catch_up();
    // Only now, because machine_powering_on has to give the same answer throughout the reset.
    machine_reset_kind = RESET_NONE;
}

}  // namespace

void machine_main(int argc, char** argv) {
    // Settings come first, so that command-line options can override them.
    machine_load_settings();
    const int first_free = cmdline_parse_options(argc, argv);
    if (machine_init(first_free < argc ? argv[first_free] : "")) machine_shutdown(1);
    gui_show_and_run();
}

void machine_load_settings() {
    gui_startup();
    settings_load_all();
}

int machine_init(const std::string& rom_path) {
    reconcile_video_settings();
    seed_random_numbers();
    if (cart_load_ines(rom_path)) return 1;
    settings_load_game_file();
    if (reset_hardware()) return 1;
    input_joysticks_init();
    if (video_init()) return 1;
    pace_set_frame_rate();
    if (audio_init() || timeline_reset()) return 1;
    state_scan_slots();
    finish_reset();
    return 0;
}

int machine_reset(ResetKind kind) {
    // Set before anything else, since the hardware reset consults it. On a failure below, the kind
    // stays set and the machine stays paused.
    machine_reset_kind = kind;
    machine_set_paused(true);
    seed_random_numbers();
    if (kind == RESET_NEW_CARTRIDGE) {
        settings_load_game_file();
        video_set_mode(VIDEO_KEEP, VIDEO_KEEP, VIDEO_KEEP, VIDEO_KEEP, true);
    }
    if (reset_hardware() || timeline_reset()) return 1;
    if (kind == RESET_NEW_CARTRIDGE) state_scan_slots();
    pace_set_frame_rate();
    // Relies on the order of the ResetKind values: kinds from RESET_NEW_CARTRIDGE upwards reopen
    // the audio.
    if (kind >= RESET_NEW_CARTRIDGE && audio_open()) return 1;
    finish_reset();
    machine_set_paused(false);
    return 0;
}

void machine_main_loop() {
    gui_pin_thread(0);
    pace.deadline = timer_now_ms() + machine_timing.frame_period;
    gui_pump_events();
    while (!machine_quit_request) machine_run_frame();
    machine_quit();
}

void machine_run_frame() {
    // Raised here and lowered from within an instruction, as halt does, so a frame ends on an
    // instruction boundary.
    machine_frame_running = 1;
    while (machine_frame_running) cpu_step_instruction();
    // The PPU and APU have to be up to date before the timeline takes its state.
    cpu_bus_catch_up();
    if (++timeline.frame_counter == timeline.interval) timeline_take();
    pace_end_of_frame();
    gui_pump_events();
}

void machine_set_paused(bool paused) {
    machine_paused = paused;
    // Restarts the pacing from now, so that the time spent paused is not made up for by rushing
    // frames.
    if (!paused) pace.deadline = timer_now_ms();
}

void machine_release() {
    // Also reached when machine_init fails partway, so each call below has to cope with a part
    // that was never started.
    if (general_settings.save_on_exit) settings_save_main_file();
    cart_save_battery();
    video_quit();
    audio_quit();
    timeline_free_buffer();
    input_joysticks_close();
    cart_release();
}

void machine_shutdown(int status) {
    machine_release();
    std::exit(status & 0xFF);
}

void machine_quit() { machine_shutdown(0); }

std::string machine_format_title() {
    const auto& video = video_settings;
    std::string title = machine_gui ? "Tovak (" : "Tovak v" TOVAK_VERSION " (";
    title += settings_mode_words[machine_timing.type].label;
    // At scale 1 the title stops after the mode.
    if (video.scale != 1) {
        const SettingsWord& filter = video.filter == FILTER_NTSC
                                         ? settings_ntsc_format_words[video.ntsc_format]
                                         : settings_filter_words[video.filter];
        for (const SettingsWord& word :
             {settings_size_words[video.scale], filter, settings_palette_words[video.palette],
              settings_renderer_words[video.renderer]}) {
            title.append(", ").append(word.label);
        }
    }
    return title + ")";
}

int machine_ensure_folder(const std::string& path) {
    const FileKind kind = os_file_kind(path);
    // Returns 0 if the folder exists, 1 if something else has its name, and otherwise the result
    // of creating it.
    if (kind == FileKind::MISSING) return os_make_folder(path);
    return kind == FileKind::FOLDER ? 0 : 1;
}
