// Saving the machine into a slot, seeing the slot's picture in the slot list, and loading it back.

#include "desktop/scenario.h"

namespace {

using Slots = Scenario;

TEST_F(Slots, ASavedSlotShowsItsPictureAndLoadsBack) {
    desktop.start(DEMO_UNFILTERED);
    const Spot saved = balloon_at_rest();
    desktop.key("F1");
    wait_until("the slot file", [&] { return fs::exists(desktop.settings_folder() / "save/demo.p00"); });
    const Spot flown = fly_right("Right", 60);

    // Opening the list highlights the current slot, 0, and shows its picture; slot 1 has none and shows
    // the present one.
    const auto [x, y] = slot_list_point(desktop.video_area());
    desktop.click(x, y);
    wait_until("slot 0's picture", [&] {
        const std::optional<Spot> now = balloon();
        return now && near(*now, saved);
    });
    desktop.keep_picture("slot 0 preview");
    desktop.key("Down");
    wait_until("the present picture", [&] {
        const std::optional<Spot> now = balloon();
        return now && near(*now, flown);
    });
    desktop.keep_picture("slot 1 preview");
    desktop.key("Up");
    wait_until("slot 0's picture again", [&] {
        const std::optional<Spot> now = balloon();
        return now && near(*now, saved);
    });
    desktop.key("Escape");
    // The list closed, the demo goes on from where it stood.
    wait_until("the balloon back where it flew", [&] {
        const std::optional<Spot> now = balloon();
        return now && near(*now, flown);
    });
    expect_running();

    desktop.focus(desktop.main_window());
    desktop.key("F4");
    wait_until("the balloon back where it was saved", [&] {
        const std::optional<Spot> now = balloon();
        return now && near(*now, saved);
    });
    expect_running();
    EXPECT_TRUE(near(balloon_at_rest(), saved));
}

// The wheel over the closed list changes the slot it shows, and that is the slot F1 saves into and the
// game remembers.
TEST_F(Slots, TheWheelOverTheClosedListChoosesTheSlotItShows) {
    desktop.start(DEMO_UNFILTERED);
    const auto [x, y] = slot_list_point(desktop.video_area());
    desktop.scroll(x, y, 2);
    desktop.keep_picture("slot 2 in the list");
    desktop.focus(desktop.main_window());
    desktop.key("F1");
    const fs::path saves = desktop.settings_folder() / "save";
    // Any slot's file, once it has its name: it is written under another first.
    wait_until("a slot file", [&] {
        for (int slot = 0; slot < 6; ++slot) {
            if (fs::exists(saves / ("demo.p0" + std::to_string(slot)))) return true;
        }
        return false;
    });
    EXPECT_TRUE(fs::exists(saves / "demo.p02"));
    EXPECT_FALSE(fs::exists(saves / "demo.p00"));
    wait_until("the game's file to remember slot 2", [&] {
        return read_text(desktop.settings_folder() / "pgs/demo.pgs").find("last save slot = 2")
               != std::string::npos;
    });
}

}  // namespace
