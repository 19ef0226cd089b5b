#include "output/audio.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

#include "cartridge/mapper.h"
#include "core/general_settings.h"
#include "core/host.h"
#include "core/timing.h"

AudioOutput audio_output;

namespace {

constexpr size_t RING_CHUNKS = 8;
constexpr int MOST_CHUNKS_WAITING = 4;

struct DeviceFormat {
    uint16_t rate;
    uint16_t chunk_samples;
};

// By SampleRateSetting.
constexpr std::array<DeviceFormat, 3> DEVICE_FORMATS{{{44100, 1024}, {22050, 512}, {11025, 512}}};

struct {
    AudioSink receive;
    uint16_t rate;
    double cycles_owed;  // the fraction of a cycle by which the last sample came early
} audio_sink;

uint32_t cycles_to_next_sample = 1;

void tell_board_the_rate(uint16_t rate) {
    if (mapper_hooks.audio_rate) mapper_hooks.audio_rate(rate);
}

// Sound is made a little faster than the device plays it while two chunks or fewer are waiting, and a
// little slower above that, so the ring stays part full whatever the two clocks' drift.
void steer_sample_clock(int chunks_ready) {
    constexpr std::array<float, MOST_CHUNKS_WAITING + 1> STEPS{0.35F, 0.35F, 0.35F, 1.4F, 1.75F};
    const float pressure = static_cast<float>(chunks_ready) * STEPS[chunks_ready];
    const auto fps_offset =
        static_cast<float>(0.1 * (static_cast<int>(machine_timing.type) - 3.25 + pressure));
    audio_output.cycles_per_sample =
        (pace.fps + fps_offset) * machine_timing.cycles_per_frame / static_cast<float>(audio_output.rate);
}

// The first cycle of a chunk that, divided by cycles_per_sample in single precision, gives `index`.
int32_t first_cycle_of_sample(uint16_t index) {
    const float step = audio_output.cycles_per_sample;
    const auto cycle = static_cast<int32_t>(index * static_cast<double>(step));
    return static_cast<float>(cycle) / step < static_cast<float>(index) ? cycle + 1 : cycle;
}

void commit_chunk() {
    AudioRing& ring = audio_output.ring;
    SDL_LockAudio();
    if (++ring.chunks_ready <= MOST_CHUNKS_WAITING) {
        steer_sample_clock(ring.chunks_ready);
    } else {
        // Far ahead of the device, as in fast forward: drop the backlog, lest the sound lag the picture.
        ring.chunks_ready = 0;
        ring.read = ring.write = 0;
    }
    SDL_UnlockAudio();
}

uint32_t next_device_interval() {
    AudioOutput& out = audio_output;
    if (out.samples_made == out.chunk_samples) {
        commit_chunk();
        out.samples_made = 0;
        out.due_cycle = -1;  // the new chunk's first sample is made now; its cycle 0 is the next one
    }
    const int32_t now = std::exchange(out.due_cycle, first_cycle_of_sample(++out.samples_made));
    return out.due_cycle - now;
}

uint32_t next_sink_interval() {
    // The constants, because pacing rewrites the frame rate in the running record.
    const MachineTiming& region =
        machine_timing.type == MACHINE_PAL ? machine_timing_pal : machine_timing_ntsc;
    audio_sink.cycles_owed += region.fps * static_cast<double>(region.cycles_per_frame) / audio_sink.rate;
    const auto cycles = static_cast<uint32_t>(audio_sink.cycles_owed);
    audio_sink.cycles_owed -= cycles;
    return cycles;
}

// Returns whether anybody wants the sample whose time has come. Kept out of the per-cycle path.
[[gnu::noinline]] bool schedule_next_sample() {
    if (audio_sink.receive) {
        cycles_to_next_sample = next_sink_interval();
    } else if (audio_output.device_open) {
        cycles_to_next_sample = next_device_interval();
    } else {
        cycles_to_next_sample = UINT32_MAX;
        return false;
    }
    return true;
}

// Leaves the device paused, and the chunk size that SDL settled on in audio_output.
[[nodiscard]] int open_device(uint16_t rate, uint16_t chunk_samples) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "SDL sound initialization failed: %s\n", SDL_GetError());
        return 1;
    }
    SDL_AudioSpec spec{};
    spec.freq = rate;
    spec.format = AUDIO_S16LSB;
    spec.channels = general_settings.channels;
    spec.samples = chunk_samples;
    spec.callback = audio_sdl_callback;
    spec.userdata = &audio_output.ring;
    if (SDL_OpenAudio(&spec, nullptr) != 0) {
        std::fprintf(stderr, "Unable to open audio device: %s\n", SDL_GetError());
        // SDL looks for a driver only when the subsystem starts: let the next attempt look again.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 1;
    }
    audio_output.device_open = 1;
    audio_output.rate = rate;
    audio_output.chunk_samples = spec.samples;
    return 0;
}

[[nodiscard]] int open_device_by_settings() {
    const DeviceFormat& format = DEVICE_FORMATS[general_settings.sample_rate];
    if (open_device(format.rate, format.chunk_samples)) return 1;
    if (audio_output.chunk_samples != format.chunk_samples / 2) return 0;
    // Some drivers halve what they are asked for.
    audio_close();
    return open_device(format.rate, format.chunk_samples * 2);
}

[[nodiscard]] int allocate_buffers() {
    AudioOutput& out = audio_output;
    out.ring.chunk_values = size_t{out.chunk_samples} * general_settings.channels;
    if (out.ring.values.allocate(out.ring.chunk_values * RING_CHUNKS)
        || (general_settings.channels == CHANNELS_STEREO && out.delay.allocate(out.chunk_samples))) {
        std::fputs("Out of memory\n", stderr);
        return 1;
    }
    return 0;
}

}  // namespace

// SDL's audio is started by the first opening, so that a run with audio off never probes for a device.
int audio_init() {
    audio_close();
    return audio_open();
}

int audio_open() {
    if (audio_sink.receive) {
        tell_board_the_rate(audio_sink.rate);
        return 0;
    }
    if (!general_settings.audio_enabled) return 0;

    audio_close();
    if (open_device_by_settings() || allocate_buffers()) {
        audio_close();
        return 1;
    }
    steer_sample_clock(0);
    cycles_to_next_sample = 1;
    tell_board_the_rate(audio_output.rate);
    SDL_PauseAudio(0);
    return 0;
}

void audio_close() {
    if (audio_output.device_open) {
        SDL_PauseAudio(1);
        SDL_CloseAudio();
    }
    audio_output = {};
}

void audio_quit() { audio_close(); }

void audio_set_sink(AudioSink sink, uint16_t rate) {
    audio_sink = {sink, rate, 0};
    if (!sink) return;
    audio_close();
    cycles_to_next_sample = 1;
    tell_board_the_rate(rate);
}

bool audio_sample_due() {
    if (--cycles_to_next_sample != 0) [[likely]] {
        return false;
    }
    return schedule_next_sample();
}

void audio_push_sample(int16_t sample) {
    if (audio_sink.receive) {
        audio_sink.receive(sample);
        return;
    }
    AudioOutput& out = audio_output;
    AudioRing& ring = out.ring;
    ring.values[ring.write++] = sample;
    // The right channel is the left one, a chunk later.
    if (!out.delay.empty())
        ring.values[ring.write++] = std::exchange(out.delay[out.samples_made - 1], sample);
    if (ring.write == ring.values.size()) ring.write = 0;
}

// `length` is usually one chunk, but not when SDL converts to another rate for the device.
void audio_sdl_callback(void* ring, uint8_t* stream, int length) {
    AudioRing& from = *static_cast<AudioRing*>(ring);
    uint8_t* const end = stream + length;
    size_t wanted = length / sizeof(int16_t);
    while (wanted > 0 && from.chunks_ready > 0) {
        const size_t count = std::min(wanted, from.chunk_values - from.read % from.chunk_values);
        std::memcpy(stream, &from.values[from.read], count * sizeof(int16_t));
        stream += count * sizeof(int16_t);
        wanted -= count;
        from.fill_value = stream[-1];
        from.read = (from.read + count) % from.values.size();
        if (from.read % from.chunk_values == 0) --from.chunks_ready;
    }
    // Repeating the last high byte holds the level near where it was; a jump to zero would click.
    std::fill(stream, end, from.fill_value);
}
