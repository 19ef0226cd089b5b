// Rewinding: Ctrl held shows the timeline's snapshots with Left and Right; letting go goes on from the
// one shown.

#include "desktop/scenario.h"

namespace {

using Timeline = Scenario;

TEST_F(Timeline, CtrlAndLeftGoBackToAnEarlierSnapshot) {
    desktop.start(DEMO_UNFILTERED);
    const Spot start = balloon_at_rest();

    // A snapshot is taken on the first frame and then every five seconds, and the thumb stands on the
    // newest. With the third one in, the one before it holds the balloon at rest where it started. Shift
    // hurries them along.
    const Area timeline = timeline_area(desktop.video_area());
    desktop.key_down("shift");
    for (int snapshot = 2; snapshot <= 3; ++snapshot) {
        const Picture thumb = desktop.take(timeline);
        wait_until(
            "snapshot " + std::to_string(snapshot),
            [&] { return desktop.take(timeline).difference(thumb) > 0.01; }, 30s);
    }
    desktop.key_up("shift");
    desktop.keep_picture("three snapshots");
    const Spot flown = fly_right("Right", 60);

    desktop.key_down("ctrl");
    wait_until_still();
    const std::optional<Spot> present = balloon();
    ASSERT_TRUE(present) << "no balloon while Ctrl is held";
    EXPECT_TRUE(near(*present, flown)) << "Ctrl shows the present first";
    desktop.key("Left");
    wait_until("the snapshot's picture", [&] {
        const std::optional<Spot> now = balloon();
        return now && near(*now, start);
    });
    desktop.keep_picture("rewound");
    desktop.key_up("ctrl");
    expect_running();
    EXPECT_TRUE(near(balloon_at_rest(), start));
}

}  // namespace
