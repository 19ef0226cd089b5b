// The main window shows whether the window manager is up before the program starts, starts together with
// it, as a desktop session starts both, or comes once the window is on the screen.

#include <ostream>

#include "desktop/scenario.h"

// How the scenarios are called.
const char* start_name(WindowManagerStart start) {
    switch (start) {
        case WindowManagerStart::BEFORE: return "Before";
        case WindowManagerStart::TOGETHER: return "Together";
        case WindowManagerStart::AFTER: return "After";
    }
    return "";
}
void PrintTo(WindowManagerStart start, std::ostream* out) { *out << start_name(start); }

namespace {

class StartUp : public Scenario, public testing::WithParamInterface<WindowManagerStart> {
protected:
    StartUp() : Scenario(GetParam()) {}
};

TEST_P(StartUp, TheWindowShowsAtItsSizeAndTakesTheKeys) {
    desktop.start(DEMO_UNFILTERED);  // which waits for the window and its picture
    EXPECT_TRUE(desktop.managed(desktop.main_window()));
    // The picture at 2x without a filter.
    const Area video = desktop.video_area();
    EXPECT_EQ(video.width, 512);
    EXPECT_EQ(video.height, 480);
    fly_right("Right", 20);  // which waits for the keys to move the balloon
}

INSTANTIATE_TEST_SUITE_P(WindowManager, StartUp,
                         testing::Values(WindowManagerStart::BEFORE, WindowManagerStart::TOGETHER,
                                         WindowManagerStart::AFTER),
                         [](const testing::TestParamInfo<WindowManagerStart>& start) {
                             return start_name(start.param);
                         });

}  // namespace
