// Hostile settings files: "Tovak.cfg", "input.cfg" and the game's own file, read through their readers.
// What was read must be written back in words that read as the same settings, and must draw a frame.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>

#include "core/host.h"
#include "frontend/gui.h"
#include "frontend/settings.h"
#include "fuzz.h"
#include "output/video.h"

namespace {

struct Files {
    Bytes main, input, game;
    bool operator==(const Files&) const = default;
};

std::string main_path() { return base_folder + "/Tovak.cfg"; }
std::string input_path() { return base_folder + "/input.cfg"; }
std::string game_path() { return base_folder + "/pgs/game.pgs"; }

Files saved() {
    settings_save_main_file();
    settings_save_game_file();
    return {read_file(main_path()), read_file(input_path()), read_file(game_path())};
}

void load() {
    settings_load_all();
    settings_load_game_file();
}

Bytes text(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        boot();
        std::filesystem::create_directories(base_folder + "/pgs");
        return true;
    }();
    (void)started;

    FuzzedDataProvider input(data, size);
    write_file(main_path(), text(input.ConsumeRandomLengthString(4 * KB)));
    write_file(input_path(), text(input.ConsumeRandomLengthString(4 * KB)));
    write_file(game_path(), text(input.ConsumeRemainingBytesAsString()));

    load();
    const Files first = saved();
    load();
    if (saved() != first) {
        std::fprintf(stderr, "the settings read back are not those written\n");
        std::abort();
    }

    // Building the filters' tables takes long, so the mode is set again only when the settings change it.
    static std::tuple<uint8_t, FilterKind, PaletteKind, NtscFormat> last_mode;
    const auto mode = std::tuple(video_settings.scale, video_settings.filter, video_settings.palette,
                                 video_settings.ntsc_format);
    if (std::exchange(last_mode, mode) == mode) return 0;
    video_settings.renderer = RENDERER_SOFTWARE;
    video_settings.fullscreen = 0;
    video_set_mode(video_settings.scale, video_settings.filter, 0, video_settings.palette, true);
    if (video_draw_frame() != 0) std::abort();
    return 0;
}
