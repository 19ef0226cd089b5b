// Stand-ins for the output and the front end until those are built. A real definition overrides each.

#include <cstdlib>

#include "cartridge/mapper.h"
#include "core/host.h"
#include "core/machine.h"
#include "core/ports.h"
#include "frontend/cmdline.h"
#include "frontend/gui.h"
#include "frontend/joysticks.h"
#include "frontend/settings.h"
#include "output/audio.h"
#include "output/video.h"
#include "state/slots.h"

namespace {
AudioSink sink;
double cycles_per_sample, cycles;
}  // namespace

#define WEAK __attribute__((weak))
WEAK TimeSource timer_now_ms;
WEAK std::string base_folder;
WEAK int video_draw_frame() { return 0; }
WEAK bool palette_is_bright(uint16_t value) { return (value & 0x3F) == 0x30; }
WEAK bool audio_sample_due() { return sink && ++cycles >= cycles_per_sample; }
WEAK void audio_push_sample(int16_t sample) {
    cycles -= cycles_per_sample;
    sink(sample);
}
WEAK void audio_set_sink(AudioSink to, uint16_t rate) {
    sink = to;
    cycles = 0;
    if (!to) return;
    cycles_per_sample = 1789772.7 / rate;
    if (mapper_hooks.audio_rate) mapper_hooks.audio_rate(rate);
}
WEAK ZapperAim gui_zapper_aim() { return {}; }
WEAK int video_init() { return 0; }
WEAK void video_set_mode(uint8_t, uint8_t, uint8_t, uint8_t, bool) {}
WEAK void video_restart_subsystem() {}
WEAK void video_quit() {}
WEAK int audio_init() { return 0; }
WEAK int audio_open() { return 0; }
WEAK void audio_close() {}
WEAK void audio_quit() {}
WEAK int gui_create_main_window() { return 0; }
WEAK uint64_t gui_video_window() { return 0; }
WEAK void gui_layout_windows() {}
WEAK void gui_toggle_fullscreen() {}
WEAK void gui_refresh_ui() {}
WEAK void gui_show_and_run() { machine_main_loop(); }
WEAK void gui_pump_events() {}
WEAK void gui_pin_thread(uint8_t) {}
WEAK void gui_timeline_thumb_newest() {}
WEAK void gui_set_slot_clamped(unsigned slot) { state_slots.current_slot = slot; }
WEAK void settings_load_all() {
    port1.device = PORT_STANDARD_PAD;
    port1.keyboard_codes = {'S', 'A', 'Z', 'X', 38, 40, 37, 39, 'W', 'Q'};
    video_settings.force_rebuild = 1;
    video_settings.palette = PALETTE_NTSC;
}
WEAK void settings_save_main_file() {}
WEAK void settings_load_game_file() { video_settings.overscan = OVERSCAN_DEFAULT; }
WEAK int cmdline_parse_options(int, char**) { return 1; }
WEAK void input_joysticks_init() {}
WEAK void input_joysticks_close() {}
