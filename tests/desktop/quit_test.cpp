// Closing the main frame quits, even while the emulation waits for the user.

#include "desktop/scenario.h"

namespace {

using Quit = Scenario;

TEST_F(Quit, ClosingTheWindowQuitsWhileCtrlHoldsTheMachine) {
    desktop.start(DEMO_UNFILTERED);
    desktop.key_down("ctrl");
    wait_until_still();
    desktop.run({"wmctrl", "-i", "-c", desktop.main_window()});
    EXPECT_EQ(desktop.wait_for_exit(), 0);
    desktop.key_up("ctrl");
}

TEST_F(Quit, ClosingTheWindowQuitsWhileTheSlotListIsOpen) {
    desktop.start(DEMO_UNFILTERED);
    const auto [x, y] = slot_list_point(desktop.video_area());
    desktop.click(x, y);
    wait_until_still();
    desktop.run({"wmctrl", "-i", "-c", desktop.main_window()});
    EXPECT_EQ(desktop.wait_for_exit(), 0);
}

}  // namespace
