#pragma once

// The machine shell: start-up, the frame loop, the reset kinds, pause and quit.

#include <cstdint>
#include <optional>
#include <string>

enum ResetKind : uint8_t {
    RESET_NONE = 0,
    RESET_SOFT = 16,           // the console's reset button
    RESET_HARD = 32,           // a power cycle with the same cartridge
    RESET_NEW_CARTRIDGE = 48,  // also the first start
    RESET_MODE_CHANGE = 64,    // NTSC became PAL, or the reverse
};

extern uint8_t machine_quit_request;   // leave at the top of the next frame
extern ResetKind machine_reset_kind;   // the reset under way
extern uint8_t machine_paused;         // the message pump does not return while this is set
extern uint8_t machine_frame_running;  // lowered by the PPU when VBlank begins
extern uint8_t machine_gui;            // the front end is in use

// When set, seeds the random numbers in place of the time, which makes a run repeatable.
extern std::optional<unsigned> machine_fixed_seed;

// Whether the reset under way switches the power on, as opposed to pressing the reset button.
inline bool machine_powering_on() { return machine_reset_kind >= RESET_HARD; }

// The whole program. Each desktop's entry point calls it.
[[noreturn]] void machine_main(int argc, char** argv);

// The two halves of the start-up; the command line goes between them. An empty path runs a dummy
// cartridge. machine_init returns 1 on failure.
void machine_load_settings();
[[nodiscard]] int machine_init(const std::string& rom_path);

[[noreturn]] void machine_main_loop();

// One turn of the main loop: from the start of one VBlank to the next, then timeline, pacing and input.
void machine_run_frame();

// Returns 1 on failure, with the machine left paused and half built: the caller must quit.
[[nodiscard]] int machine_reset(ResetKind kind);

void machine_set_paused(bool paused);

// Saves the settings (when so configured) and the battery file, and frees what was built.
void machine_release();
[[noreturn]] void machine_shutdown(int status);
[[noreturn]] void machine_quit();

[[nodiscard]] std::string machine_format_title();

// Returns 0 when the folder exists or was made.
[[nodiscard]] int machine_ensure_folder(const std::string& path);
