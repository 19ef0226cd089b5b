// The picture's filter, size and renderer from the menu and the keys, and fullscreen.

#include "desktop/scenario.h"

namespace {

using Video = Scenario;

// The NTSC filter blends neighbours into colours of their own; without a filter there are only the few
// colours of the palette that the demo uses.
constexpr int FEW_COLOURS = 40;

struct Look {
    const char* keys;   // what the user presses, one key or chord after another
    const char* title;  // what the title then shows
    int width, height;  // of the picture
    bool blended;
};

// Where OpenGL pictures cannot be seen, the program starts in software and the OpenGL steps are left out.
TEST_F(Video, FilterSizeAndRendererChangeAsTheUserAsks) {
    const bool opengl = driven_program().opengl_visible;
    const auto expected = [&](std::string title) {
        if (const size_t at = title.find("OpenGL"); !opengl && at != std::string::npos)
            title.replace(at, 6, "Software");
        return title;
    };
    desktop.start({demo_cartridge().string()});
    desktop.wait_for_title(expected("Tovak (NTSC, 2X, Composite, NTSC palette, OpenGL)"));
    wait_until("the filtered picture", [&] { return desktop.video().colours() > FEW_COLOURS; });

    // clang-format off
    const Look looks[] = {
        {"alt+s v f Return",      "(NTSC, 2X, no filter, NTSC palette, OpenGL)",     512, 480, false},
        {"3",                     "(NTSC, 3X, no filter, NTSC palette, OpenGL)",     768, 720, false},
        {"alt+s v r Return",      "(NTSC, 3X, no filter, NTSC palette, Software)",   768, 720, false},
        {"1",                     "(NTSC)",                                          256, 240, false},
        {"alt+s v f s Return",    "(NTSC, 2X, Scale2X, NTSC palette, Software)",     512, 480, false},
        {"alt+s v f n Down Return", "(NTSC, 2X, S-Video, NTSC palette, Software)",   0,   480, true},
        {"alt+s v r Down Return", "(NTSC, 2X, S-Video, NTSC palette, OpenGL)",       0,   480, true},
        {"4",                     "(NTSC, 4X, S-Video, NTSC palette, OpenGL)",       0,   960, true},
    };
    // clang-format on
    for (const Look& look : looks) {
        SCOPED_TRACE(look.keys);
        if (!opengl && look.keys == std::string_view("alt+s v r Down Return")) continue;
        const Area frame = desktop.window_area(desktop.main_window());
        desktop.key(look.keys);
        desktop.wait_for_title(expected(look.title));
        Area area{};
        wait_until("the picture's size", [&] {
            area = desktop.video_area();
            return area.height == look.height && (look.width == 0 || area.width == look.width);
        });
        // The frame holds the picture and the toolbar, and grows and shrinks from its top-left corner,
        // where it still fits on the screen.
        const Area resized = desktop.window_area(desktop.main_window());
        EXPECT_GE(resized.width, area.width);
        EXPECT_GE(resized.height, area.height + 26);
        if (frame.x + resized.width <= desktop.screen().width
            && frame.y + resized.height <= desktop.screen().height) {
            EXPECT_NEAR(resized.x, frame.x, 1);
            EXPECT_NEAR(resized.y, frame.y, 1);
        }
        expect_running();
        const Picture picture = desktop.video();
        if (look.blended) {
            EXPECT_GT(picture.colours(), FEW_COLOURS);
        } else {
            EXPECT_LE(picture.colours(), FEW_COLOURS);
            EXPECT_GT(picture.colours(), 4);
        }
        desktop.keep_picture(look.title);
    }
}

// Fullscreen is an OpenGL mode.
TEST_F(Video, FullscreenCoversTheScreenAndGivesTheWindowBack) {
    std::vector<std::string> arguments = {"--rendering", "opengl"};
    arguments.insert(arguments.end(), DEMO_UNFILTERED.begin(), DEMO_UNFILTERED.end());
    desktop.start(arguments);
    const Area windowed = desktop.window_area(desktop.main_window());
    const Area screen = desktop.screen();
    // Where the picture cannot be watched, the frame taking the keys again tells that the switch is over.
    const auto switched = [&] {
        if (desktop.shows_picture()) {
            expect_running();
        } else {
            wait_until("the frame to take the keys",
                       [&] { return desktop.has_focus(desktop.main_window()); });
        }
    };
    // Alt+Enter leaves as it came in, and so does Esc.
    for (const char* leave : {"Escape", "alt+Return"}) {
        SCOPED_TRACE(leave);
        desktop.key("alt+Return");
        wait_until("the frame to cover the screen",
                   [&] { return desktop.window_area(desktop.main_window()) == screen; });
        switched();
        EXPECT_GE(desktop.video_area().height, screen.height - 26);
        desktop.keep_picture("fullscreen");
        desktop.key(leave);
        wait_until("the window to come back",
                   [&] { return desktop.window_area(desktop.main_window()) == windowed; });
        switched();
        EXPECT_EQ(desktop.video_area().width, 512);
        desktop.keep_picture("windowed");
    }
}

// The renderer starts, runs frames (the timeline's thumb moves on as snapshots are taken) and quits
// cleanly, whether or not its picture can be seen.
TEST_F(Video, TheOpenGLRendererRunsAndQuitsCleanly) {
    std::vector<std::string> arguments = {"--rendering", "opengl"};
    arguments.insert(arguments.end(), DEMO_UNFILTERED.begin(), DEMO_UNFILTERED.end());
    desktop.start(arguments);
    desktop.wait_for_title("OpenGL)");
    const Area timeline = timeline_area(desktop.video_area());
    const Picture thumb = desktop.take(timeline);
    desktop.key_down("shift");
    wait_until(
        "the second snapshot", [&] { return desktop.take(timeline).difference(thumb) > 0.01; }, 30s);
    desktop.key_up("shift");
    if (desktop.shows_picture()) expect_running();
    desktop.keep_picture("opengl");
    desktop.key("alt+F4");
    EXPECT_EQ(desktop.wait_for_exit(), 0);
}

}  // namespace
