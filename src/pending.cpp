// Stand-ins for the output and the front end until those are built. A real definition overrides each.

#include <cstdlib>

#include "cartridge/mapper.h"
#include "core/host.h"
#include "core/machine.h"
#include "core/ports.h"
#include "frontend/gui.h"
#include "output/audio.h"
#include "output/video.h"
#include "state/slots.h"

namespace {
AudioSink current_sink;
// Both are fractional, as a sample rarely takes a whole number of cycles.
double cycles_per_sample, cycles;
}  // namespace

#define WEAK __attribute__((weak))
WEAK TimeSource timer_now_ms;
WEAK int video_draw_frame() { return 0; }
// The mask drops the bits above the low six, so 0x70 counts as bright just as 0x30 does.
WEAK bool palette_is_bright(uint16_t value) { return (value & 0x3F) == 0x30; }
// Each call counts one cycle, but only while a sink is set.
WEAK bool audio_sample_due() { return current_sink && ++cycles >= cycles_per_sample; }
WEAK void audio_push_sample(int16_t sample) {
    // Subtracting keeps the remainder. At 44100 a sample takes about 40.58 cycles, so the first is
    // due at 41 and 0.42 carries over.
    cycles -= cycles_per_sample;
    current_sink(sample);
}
WEAK void audio_set_sink(AudioSink sink, uint16_t rate) {
    current_sink = sink;
    cycles = 0;
    // Leaves before the division, so the rate does not matter when the sink is removed.
    if (!sink) return;
    cycles_per_sample = 1789772.7 / rate;
    if (mapper_hooks.audio_rate) mapper_hooks.audio_rate(rate);
}
WEAK int video_init() { return 0; }
WEAK void video_set_mode(uint8_t, uint8_t, uint8_t, uint8_t, bool) {}
WEAK void video_restart_subsystem() {}
WEAK void video_quit() {}
WEAK int audio_init() { return 0; }
WEAK int audio_open() { return 0; }
WEAK void audio_close() {}
WEAK void audio_quit() {}
