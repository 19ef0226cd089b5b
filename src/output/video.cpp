/*
 * Turns the settings into a working video mode, then draws the PPU's screen through it frame by
 * frame. A mode change takes the request into video_settings, derives the geometry, opens a
 * surface if one is needed, picks filter and presenter, and maps the palette to the surface's
 * pixel format. These steps share video_settings and the variables below, so their order matters.
 * When a step fails, the last settings that worked are built again. A null video_target marks the
 * absence of a mode, and drawing then does nothing.
 */
#include "output/video.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "core/host.h"
#include "core/ppu.h"
#include "frontend/gui.h"
#include "output/filters.h"
#include "output/ntsc.h"
#include "output/opengl.h"
#include "output/palette.h"

namespace {

using PresentFunction = int (*)(SDL_Surface* target);

// By FilterKind.
constexpr std::array<FilterFunction, 9> FILTERS{filter_none,    filter_scalenx, filter_scalenx,
                                                filter_scalenx, filter_hqx,     filter_hqx,
                                                filter_hqx,     filter_ntsc,    filter_bilinear};

// The frame road: ppu_screen, through video_filter into video_target, then video_present.
FilterFunction video_filter;
// Can be smaller than video_settings.scale, because OpenGL may do part of the enlarging.
uint8_t video_filter_scale;
SDL_Surface* video_target;  // the screen or the texture surface; null while the mode changes
PresentFunction video_present;

SDL_Surface* video_screen;  // SDL's, unless off screen
// Also decides who owns video_screen: off screen the surface is freed here, otherwise it belongs
// to SDL.
bool off_screen = true;
uint32_t video_software_flags;

// Empty until a first mode has been built, so a failure before that has nothing to return to.
std::optional<VideoSettings> last_working_settings;

bool uses_opengl() { return video_settings.renderer != RENDERER_SOFTWARE; }

int present_nowhere(SDL_Surface*) { return 0; }

// SDL draws into the window that this variable names.
void export_window_id() {
    if (gui_video_window() == 0) return;
    static std::array<char, 40> assignment;  // becomes part of the environment
    // The name with its equals sign takes 13 characters, a 64-bit number up to 20 and the
    // terminator one: 34 of the 40 bytes.
    std::snprintf(assignment.data(), assignment.size(), "SDL_WINDOWID=%s",
                  std::to_string(gui_video_window()).c_str());
    SDL_putenv(assignment.data());
}

void report_sdl_start_failure() { std::fprintf(stderr, "SDL initialization failed: %s\n", SDL_GetError()); }

// Returns 1 on failure. The window id has to be in the environment before SDL starts its video.
[[nodiscard]] int start_sdl_video() {
    export_window_id();
    // SDL turns these signals into events unless they are taken, and nobody reads SDL's events.
    const auto on_interrupt = std::signal(SIGINT, SIG_IGN);
    const auto on_terminate = std::signal(SIGTERM, SIG_IGN);
    const bool failed = SDL_InitSubSystem(SDL_INIT_VIDEO) != 0;
    // The handlers go back before the result is looked at, so success and failure both leave them
    // as they were found.
    std::signal(SIGINT, on_interrupt);
    std::signal(SIGTERM, on_terminate);
    if (failed) report_sdl_start_failure();
    return failed;
}

// Needs SDL's video started but no mode set yet: after SDL_SetVideoMode, the same query describes
// the current surface instead of the desktop. Returns 1 for a desktop of fewer than 15 bits a
// pixel.
[[nodiscard]] int adapt_to_desktop() {
    const SDL_VideoInfo& desktop = *SDL_GetVideoInfo();
    if (desktop.vfmt->BitsPerPixel < 15) {
        std::fputs("Sorry but video mode at 256 color are not supported\n", stderr);
        return 1;
    }
    // A desktop of 15, 16 or 24 bits therefore starts without a filter, whatever the settings
    // asked for.
    if (desktop.vfmt->BitsPerPixel < 32) video_settings.filter = FILTER_NONE;
    // Used by make_screen for the software renderer. Double buffering is asked for only along with
    // a hardware surface; without it, SDL_Flip updates the whole screen.
    video_software_flags = SDL_ASYNCBLIT | (desktop.hw_available ? SDL_HWSURFACE | SDL_DOUBLEBUF : 0);
    return 0;
}

// Must run while off_screen still has the value the surface was made under. SDL frees the surface
// of SDL_SetVideoMode itself, so only an off-screen one is freed here.
void drop_surfaces() {
    gl_release();
    if (off_screen) SDL_FreeSurface(video_screen);
    video_screen = video_target = nullptr;
}

// The Scale and hq filters come in one kind for each scale from 2 up.
FilterKind family_member(FilterKind filter, int scale) {
    // Relies on each family's three kinds being consecutive in FilterKind. FILTER_HQ2X at scale 3
    // gives first + 1, which is FILTER_HQ3X. For these families the scale must be from 2 to 4;
    // other filters pass through unchanged.
    for (const FilterKind first : {FILTER_SCALE2X, FILTER_HQ2X}) {
        if (filter >= first && filter <= first + 2) return static_cast<FilterKind>(first + scale - 2);
    }
    return filter;
}

// The NTSC filter's width is not a plain multiple of the screen's, so it has to be asked for.
// Reads the current filter, which must be settled before the geometry is computed.
int filtered_width(int scale, int width, bool cropped) {
    return video_settings.filter == FILTER_NTSC ? ntsc_picture_width(scale, width, cropped) : scale * width;
}

// With the borders on, 8 + 9 columns and 8 + 8 rows disappear, so at scale 2 a picture without the
// NTSC filter is 34 pixels narrower and 32 lower than the frame.
void compute_geometry() {
    VideoSettings& v = video_settings;
    // OVERSCAN_OFF and OVERSCAN_ON are 0 and 1, so the setting itself serves as the flag.
    overscan.enabled = v.overscan == OVERSCAN_DEFAULT ? v.overscan_default : uint8_t{v.overscan};
    v.visible_width = SCREEN_WIDTH - (overscan.enabled ? overscan.left + overscan.right : 0);
    v.visible_height = SCREEN_HEIGHT - (overscan.enabled ? overscan.top + overscan.bottom : 0);
    v.frame_width = filtered_width(v.scale, SCREEN_WIDTH, false);
    v.frame_height = v.scale * SCREEN_HEIGHT;
    v.picture_width = filtered_width(v.scale, v.visible_width, overscan.enabled);
    v.picture_height = v.scale * v.visible_height;
}

SDL_Surface* make_screen(int width, int height) {
    if (off_screen) return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    // SDL's video is down after video_restart_subsystem, and this is where it comes up again.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && start_sdl_video()) return nullptr;
    if (uses_opengl()) {
        // SDL reads these attributes when it creates the context, so they must precede
        // SDL_SetVideoMode. The sizes are minimums.
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, video_settings.vsync);
    }
    export_window_id();
    // Zero asks SDL for the depth the display already has.
    constexpr int DESKTOP_DEPTH = 0;
    return SDL_SetVideoMode(width, height, DESKTOP_DEPTH, uses_opengl() ? SDL_OPENGL : video_software_flags);
}

// Fullscreen is a window as large as the monitor, never a change of the monitor's mode.
[[nodiscard]] int open_screen() {
    VideoSettings& v = video_settings;
    drop_surfaces();
    // The software renderer keeps the picture's own size even with the fullscreen setting on.
    const bool covers_monitor = uses_opengl() && v.fullscreen;
    v.mode_width = covers_monitor ? v.monitor_width : v.picture_width;
    v.mode_height = covers_monitor ? v.monitor_height : v.picture_height;
    gui_layout_windows();

    video_screen = make_screen(static_cast<int>(v.mode_width), static_cast<int>(v.mode_height));
    if (!video_screen) {
        std::fprintf(stderr, "SDL_SetVideoMode failed : %s\n", SDL_GetError());
        return 1;
    }
    // Taken from the surface received, since the request left the depth open.
    v.bits_per_pixel = video_screen->format->BitsPerPixel;
    return 0;
}

// Needs video_screen and the computed geometry. If gl_setup fails, video_target stays null, as
// build_mode left it.
[[nodiscard]] int connect_frame_road() {
    const VideoSettings& v = video_settings;
    video_filter = FILTERS[v.filter];
    video_filter_scale = v.scale;
    if (!uses_opengl()) {
        // The filter draws straight into the screen here, so it must do the whole enlarging
        // itself.
        video_target = video_screen;
        video_present = SDL_Flip;
    } else {
        // These filters add no detail beyond 2x, so OpenGL does the rest of the enlarging.
        if (v.filter == FILTER_NONE || v.filter == FILTER_BILINEAR || v.filter == FILTER_NTSC) {
            // At scale 4 the filter draws at 2 and OpenGL stretches the result; at scale 1 it
            // stays at 1.
            video_filter_scale = std::min<uint8_t>(v.scale, 2);
        }
        if (gl_setup(video_screen, filtered_width(video_filter_scale, v.visible_width, overscan.enabled),
                     video_filter_scale * v.visible_height, v.fullscreen)) {
            std::fputs("Out of memory\n", stderr);
            return 1;
        }
        video_target = gl_output.texture_surface;
        video_present = gl_present_frame;
    }
    // Replaces only the presenter. The filter still draws into video_target, where
    // video_read_picture finds the result.
    if (off_screen) video_present = present_nowhere;
    return 0;
}

// Multiplies the frame's enlargement by the stretch from picture to drawn size. Software at scale
// 2 without NTSC gives 2 * 1 = 2; an OpenGL quad three times as wide as that picture gives 2 * 3 =
// 6. The quad's size must be current, so this follows connect_frame_road.
void compute_zapper_factors() {
    VideoSettings& v = video_settings;
    const auto factor = [](uint32_t frame, float per_screen_pixel, uint32_t drawn, uint32_t picture) {
        return static_cast<float>(frame) * per_screen_pixel
               * (static_cast<float>(drawn) / static_cast<float>(picture));
    };
    const uint32_t drawn_width = uses_opengl() ? gl_output.quad_width : v.mode_width;
    const uint32_t drawn_height = uses_opengl() ? gl_output.quad_height : v.mode_height;
    v.zapper_x_factor = factor(v.frame_width, 1.0F / SCREEN_WIDTH, drawn_width, v.picture_width);
    v.zapper_y_factor = factor(v.frame_height, 1.0F / SCREEN_HEIGHT, drawn_height, v.picture_height);
}

// Builds what video_settings describes. A failure leaves nothing to draw into.
[[nodiscard]] int build_mode(bool new_screen, bool new_palette) {
    // Moving the windows repaints them, and the old surface no longer fits the picture.
    video_target = nullptr;
    compute_geometry();
    // Without a new screen, the present video_screen is kept and only the filter, target and
    // presenter are connected anew.
    if ((new_screen && open_screen()) || connect_frame_road()) return 1;

    // The pixel format may have changed with the surface, so the palette is mapped in any case.
    if (new_palette) {
        palette_rebuild(video_settings.palette, video_settings.ntsc_format, *video_target->format);
    } else {
        palette_map(*video_target->format);
    }
    compute_zapper_factors();
    // Saved after the last step that can fail, so it holds only settings that were built
    // completely.
    last_working_settings = video_settings;
    return 0;
}

// Brings back the five settings copied below; others, such as the palette, keep their new values.
// SDL's video is restarted and everything rebuilt. If that fails too, the surfaces are dropped and
// frames are skipped.
void restore_working_mode() {
    if (!last_working_settings) return;
    VideoSettings& v = video_settings;
    v.scale = last_working_settings->scale;
    v.filter = last_working_settings->filter;
    v.fullscreen = last_working_settings->fullscreen;
    v.renderer = last_working_settings->renderer;
    v.vsync = last_working_settings->vsync;
    video_restart_subsystem();
    if (build_mode(true, true)) drop_surfaces();
}

// Takes the request into video_settings. Returns false, with nothing changed, for a filter at 1x.
bool accept_scale_and_filter(uint8_t scale, uint8_t filter, bool must_accept) {
    VideoSettings& v = video_settings;
    const FilterKind kind = filter == VIDEO_KEEP ? v.filter : static_cast<FilterKind>(filter);
    const bool enters_ntsc = kind == FILTER_NTSC && v.filter != FILTER_NTSC;
    const bool leaves_ntsc_for_none = kind == FILTER_NONE && v.filter == FILTER_NTSC;
    // Entering NTSC, or going from NTSC to no filter, keeps the current scale: a request for
    // FILTER_NTSC at 3 while the scale is 2 stays at 2.
    if (scale == VIDEO_KEEP || enters_ntsc || leaves_ntsc_for_none) scale = v.scale;

    if (scale == 1 && kind != FILTER_NONE) {
        if (!must_accept) return false;
        scale = 2;
    }
    v.scale = scale;
    // A filter that was kept follows the new scale as well: FILTER_SCALE2X taken to scale 4
    // becomes FILTER_SCALE4X.
    v.filter = family_member(kind, scale);
    return true;
}

}  // namespace

int video_init() {
    // Comes before off_screen is decided anew, because freeing the old surface depends on the old
    // value.
    drop_surfaces();
    last_working_settings.reset();
    overscan = {.enabled = 0, .top = 8, .bottom = 8, .left = 8, .right = 9};
    if (gui_create_main_window()) {
        std::fputs("gui initialization failed\n", stderr);
        return 1;
    }
    off_screen = gui_video_window() == 0 && !video_own_window;
    if (!off_screen && (start_sdl_video() || adapt_to_desktop())) return 1;
    gl_reset_state();
    if (ntsc_create()) return 1;

    // The first mode is always a window; only the front end can take that to fullscreen.
    const bool wants_fullscreen = std::exchange(video_settings.fullscreen, 0);
    video_settings.force_rebuild = 1;
    // Returns no result, so success is read from video_target. Being forced, the request cannot be
    // refused for a filter at 1x; the scale rises to 2 instead.
    video_set_mode(VIDEO_KEEP, VIDEO_KEEP, VIDEO_KEEP, VIDEO_KEEP, true);
    if (video_target && wants_fullscreen) gui_toggle_fullscreen();
    if (!video_target) {
        report_sdl_start_failure();
        return 1;
    }
    return 0;
}

// Compares the request with a copy of the old settings to find the least that must be rebuilt. A
// refused request returns before anything changes; a pending force_rebuild cannot be lost that
// way, since it makes the request acceptable.
void video_set_mode(uint8_t scale, uint8_t filter, uint8_t fullscreen, uint8_t palette, bool force) {
    VideoSettings& v = video_settings;
    const VideoSettings old = v;
    const bool rebuild = old.force_rebuild || !video_screen;
    const bool toggles_fullscreen = fullscreen != VIDEO_KEEP && fullscreen != old.fullscreen;

    // A filter chosen in fullscreen must not bar the way back to a window that was 1x.
    if (!accept_scale_and_filter(scale, filter, force || rebuild || toggles_fullscreen)) return;
    if (toggles_fullscreen) v.fullscreen = fullscreen;
    if (palette != VIDEO_KEEP) v.palette = static_cast<PaletteKind>(palette);

    // Entering or leaving NTSC counts as a resize even at the same scale, because its picture
    // width differs.
    const bool resizes = force || toggles_fullscreen || v.scale != old.scale
                         || (v.filter == FILTER_NTSC) != (old.filter == FILTER_NTSC);
    // The OpenGL window already covers the monitor, so a new scale only needs the texture set up
    // again.
    const bool stays_fullscreen = uses_opengl() && v.fullscreen && old.fullscreen;
    const bool new_screen = rebuild || (resizes && !stays_fullscreen);
    if (build_mode(new_screen, old.force_rebuild || v.palette != old.palette)) restore_working_mode();

    gui_refresh_ui();
    v.force_rebuild = 0;
}

void video_refresh_ntsc_format() { palette_set_ntsc_format(video_settings.ntsc_format); }

// Returns 0 when there is no mode, -1 when the surface cannot be locked, and otherwise the
// presenter's result.
int video_draw_frame() {
    if (!video_target) return 0;
    const bool needs_lock = SDL_MUSTLOCK(video_target);
    if (needs_lock && SDL_LockSurface(video_target) != 0) return -1;
    video_filter(ppu_screen, ppu_screen_rows, palette_mapped, video_target, video_settings.visible_width,
                 video_settings.visible_height, video_filter_scale);
    // Must come before presenting, as SDL does not allow a locked surface to be flipped.
    if (needs_lock) SDL_UnlockSurface(video_target);
    return video_present(video_target);
}

void video_restart_subsystem() {
    drop_surfaces();
    // The mode change that follows starts it again, and can deal with a failure.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The surfaces go first, while SDL is still running.
void video_quit() {
    drop_surfaces();
    ntsc_free_table();
    SDL_Quit();
}

// Under OpenGL this is the texture surface at the filter's scale, which can be smaller than the
// window.
VideoPicture video_read_picture() {
    if (!video_target || SDL_LockSurface(video_target) != 0) return {};
    const SDL_Surface& surface = *video_target;
    const size_t pixel_size = surface.format->BytesPerPixel;
    VideoPicture picture{surface.w, surface.h, std::vector<uint8_t>(size_t{3} * surface.w * surface.h)};
    uint8_t* rgb = picture.rgb.data();
    for (int y = 0; y < surface.h; ++y) {
        // Steps by pitch, since a row may be padded beyond its pixels.
        const uint8_t* row = static_cast<const uint8_t*>(surface.pixels) + y * surface.pitch;
        for (int x = 0; x < surface.w; ++x, rgb += 3) {
            uint32_t pixel = 0;
            // Fills only as many bytes as the format has, so pixel must start at zero. Copying
            // also avoids assumptions about alignment.
            std::memcpy(&pixel, row + x * pixel_size, pixel_size);
            SDL_GetRGB(pixel, surface.format, &rgb[0], &rgb[1], &rgb[2]);
        }
    }
    SDL_UnlockSurface(video_target);
    return picture;
}
