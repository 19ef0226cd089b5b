#pragma once

// The user's choices that steer the machine itself. The front end fills them in.

#include <cstdint>

enum ModeSetting : uint8_t { MODE_AUTO, MODE_NTSC, MODE_PAL };
enum SampleRateSetting : uint8_t { SAMPLE_RATE_44100, SAMPLE_RATE_22050, SAMPLE_RATE_11025 };
enum ChannelsSetting : uint8_t { CHANNELS_MONO = 1, CHANNELS_STEREO = 2 };

// 1..15 stand for 58..44 frames per second.
using FpsSetting = uint8_t;
constexpr FpsSetting FPS_DEFAULT = 0;

// 0 is the default; 1..9 limit the late frames skipped.
using FrameSkipSetting = uint8_t;

struct GeneralSettings {
    uint8_t save_on_exit;
    ModeSetting mode;
    uint8_t audio_enabled;
    SampleRateSetting sample_rate;
    ChannelsSetting channels;
    FpsSetting fps;
    FrameSkipSetting frame_skip;
};

inline GeneralSettings general_settings;
