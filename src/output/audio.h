#pragma once

// The road from the APU's samples to the sound device.

#include <cstddef>
#include <cstdint>

#include "util/buffer.h"

// Eight chunks of samples between the emulation and the device's thread. `read` and `chunks_ready` are
// guarded by SDL's audio lock; the emulation writes without it, into the one chunk not yet committed.
struct AudioRing {
    Buffer<int16_t> values;  // left and right interleaved in stereo
    size_t chunk_values;
    size_t read, write;
    int chunks_ready;    // committed and not yet played to their end
    uint8_t fill_value;  // the byte played when there is no chunk
};

struct AudioOutput {
    uint8_t device_open;
    uint16_t rate;
    uint16_t chunk_samples;
    float cycles_per_sample;  // steered by the number of chunks waiting
    uint16_t samples_made;    // of the chunk being filled
    int32_t due_cycle;        // when the next one is due, counted from the start of that chunk
    Buffer<int16_t> delay;    // in stereo, the last chunk's worth of samples
    AudioRing ring;
};

extern AudioOutput audio_output;

// Opens the device for the first time. Returns 1 on failure.
[[nodiscard]] int audio_init();

// Opens the device anew by general_settings; does nothing with audio off. Returns 1 on failure.
[[nodiscard]] int audio_open();

void audio_close();
void audio_quit();

// Fills `stream` from the AudioRing at `ring`. SDL calls it on its own thread, with the audio lock held.
void audio_sdl_callback(void* ring, uint8_t* stream, int length);

// Closes the device and sends the samples to `sink` instead, `rate` of them per second of the console's own
// time and whatever the settings say. Null ends that. For tools and tests.
using AudioSink = void (*)(int16_t sample);
void audio_set_sink(AudioSink sink, uint16_t rate);
