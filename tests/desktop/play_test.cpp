// Playing: the picture answers the pad, and fast forward lets go of it cleanly.

#include "desktop/scenario.h"

namespace {

using Play = Scenario;

TEST_F(Play, TheBalloonFliesWhileAnArrowIsHeldAndRestsWhenItIsLetGo) {
    desktop.start(DEMO_UNFILTERED);
    expect_running();
    const Spot start = balloon_at_rest();
    desktop.keep_picture("start");

    const Spot moved = fly_right("Right", 40);
    EXPECT_NEAR(moved.y, start.y, 1);
    desktop.key_down("Up");
    wait_until("the balloon to rise", [&] {
        const std::optional<Spot> now = balloon();
        return now && now->y <= moved.y - 20;
    });
    desktop.key_up("Up");
    const Spot risen = balloon_at_rest();
    EXPECT_NEAR(risen.x, moved.x, 1);
    desktop.keep_picture("flown");
}

// Shift and the arrow let go of at once: the arrow's release still reaches the pad.
TEST_F(Play, AnArrowLetGoWithShiftStopsTheBalloon) {
    desktop.start(DEMO_UNFILTERED);
    const Spot start = balloon_at_rest();
    desktop.key_down("Right");
    wait_until("the balloon to fly right", [&] {
        const std::optional<Spot> now = balloon();
        return now && now->x >= start.x + 10;
    });
    // Fast forward only for a moment, in one go: it may run faster than the screen can be watched.
    desktop.run({"xdotool", "keydown", "shift", "keyup", "--delay", "0", "shift", "Right"});
    // A stuck arrow flies the balloon on to its right limit, 158 pixels of the console's from its start,
    // which is 316 at this size. Under load the picture on the screen, and so the release, may lag by
    // many frames, a second's worth of flight at most.
    EXPECT_LT(balloon_at_rest().x - start.x, 290) << "the balloon went on flying after the arrow was let go";
}

}  // namespace
