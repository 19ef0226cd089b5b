#pragma once

// The video mode, and the road from the PPU's screen through a filter to the window.

#include <cstdint>
#include <vector>

enum FilterKind : uint8_t {
    FILTER_NONE,
    FILTER_SCALE2X,
    FILTER_SCALE3X,
    FILTER_SCALE4X,
    FILTER_HQ2X,
    FILTER_HQ3X,
    FILTER_HQ4X,
    FILTER_NTSC,
    FILTER_BILINEAR,
};
enum PaletteKind : uint8_t { PALETTE_PAL, PALETTE_NTSC, PALETTE_SONY, PALETTE_MONO, PALETTE_GREEN };
enum NtscFormat : uint8_t { NTSC_COMPOSITE, NTSC_SVIDEO, NTSC_RGB };
enum Renderer : uint8_t { RENDERER_SOFTWARE, RENDERER_OPENGL, RENDERER_OPENGL_BILINEAR };
enum OverscanSetting : uint8_t { OVERSCAN_OFF, OVERSCAN_ON, OVERSCAN_DEFAULT };

struct VideoSettings {
    // Chosen by the user.
    uint8_t scale;
    uint8_t windowed_scale;    // the scale to return to from fullscreen
    OverscanSetting overscan;  // per game
    uint8_t overscan_default;
    FilterKind filter;
    PaletteKind palette;
    NtscFormat ntsc_format;
    uint8_t force_rebuild;  // the next mode change rebuilds everything
    uint8_t fullscreen;
    Renderer renderer;
    uint8_t vsync;

    // Written by the front end before it enters fullscreen.
    uint32_t monitor_width, monitor_height;

    // Derived by each mode change.
    uint8_t bits_per_pixel;
    uint16_t visible_width, visible_height;  // the screen less the overscan borders
    uint32_t picture_width, picture_height;  // that, at the window's scale
    uint32_t frame_width, frame_height;      // the whole screen at the window's scale
    uint32_t mode_width, mode_height;        // what SDL was asked for
    float zapper_x_factor, zapper_y_factor;  // window pixels per screen pixel
};

struct OverscanBorders {
    uint8_t enabled;
    uint8_t top, bottom, left, right;
};

inline VideoSettings video_settings;
inline OverscanBorders overscan;

// As an argument of video_set_mode: leave this setting as it is.
constexpr uint8_t VIDEO_KEEP = 0xFF;

// The scale in a filter's name; for the others, the smallest they work at.
constexpr uint8_t video_filter_own_scale(FilterKind filter) {
    switch (filter) {
        case FILTER_NONE: return 1;
        case FILTER_SCALE3X:
        case FILTER_HQ3X: return 3;
        case FILTER_SCALE4X:
        case FILTER_HQ4X: return 4;
        default: return 2;
    }
}

// Where the front end has no window to offer, frames are drawn off screen and no display is needed. Set
// this before video_init to have SDL open a window of its own instead.
inline bool video_own_window;

// Creates the windows and sets the first mode. Returns 1 on failure.
[[nodiscard]] int video_init();

// Rebuilds as much as the change requires; with `force`, at least the geometry and the SDL mode. A filter
// at 1x is refused. When SDL refuses the new mode, the last one that worked comes back, with its settings.
void video_set_mode(uint8_t scale, uint8_t filter, uint8_t fullscreen, uint8_t palette, bool force);

// Brings the NTSC filter into line with video_settings.ntsc_format.
void video_refresh_ntsc_format();

// Drops every surface and restarts SDL's video. A forced video_set_mode must follow.
void video_restart_subsystem();

void video_quit();

struct VideoPicture {
    int width, height;
    std::vector<uint8_t> rgb;  // three bytes a pixel, top row first
};

// What the filter last drew; empty without a video mode. For tools and tests.
[[nodiscard]] VideoPicture video_read_picture();
