#pragma once

// The road from the APU's samples to the sound device.

#include <cstdint>

// Starts SDL's audio and opens the device. Returns 1 on failure.
[[nodiscard]] int audio_init();

// Opens the device anew by general_settings; does nothing with audio off. Returns 1 on failure.
[[nodiscard]] int audio_open();

void audio_close();
void audio_quit();

// Sends the samples to `sink` instead of a device, `rate` of them per second of the console's own time and
// whatever the settings say. Null ends that. For tools and tests.
using AudioSink = void (*)(int16_t sample);
void audio_set_sink(AudioSink sink, uint16_t rate);
