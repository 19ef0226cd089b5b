#pragma once

// What the scenarios share: a desktop of their own, and eyes for the demo cartridge's balloon.
//
// The demo's balloon starts at rest, is the only bright green on the screen, and moves two pixels a frame
// while an arrow is held; the panel at the top never changes while the landscape below it scrolls.

#include <gtest/gtest.h>

#include <optional>

#include "desktop/cartridges.h"
#include "desktop/desktop.h"

// Unfiltered, so that the balloon keeps its own colour.
inline const std::vector<std::string> DEMO_UNFILTERED = {"--filter", "none", demo_cartridge().string()};

class Scenario : public testing::Test {
protected:
    explicit Scenario(WindowManagerStart window_manager = WindowManagerStart::BEFORE)
        : desktop(window_manager) {}

    Desktop desktop;

    // Where the balloon is, in pixels of the picture on the screen.
    [[nodiscard]] static std::optional<Spot> find_balloon(const Picture& picture) {
        return find_spot(picture,
                         [](Picture::Colour c) { return c.green > 170 && c.red < 140 && c.blue < 100; });
    }
    [[nodiscard]] std::optional<Spot> balloon() const { return find_balloon(desktop.video()); }
    [[nodiscard]] Spot balloon_seen() const {
        return wait_for<Spot>("the balloon", [&] { return balloon(); });
    }
    // The balloon once it has stopped: in the same place over a few frames.
    [[nodiscard]] Spot balloon_at_rest() const;
    // Holds `key` until the balloon has moved `distance` pixels to the right of where it was.
    Spot fly_right(const std::string& key, double distance) const;

    // The picture goes on changing, as the demo's landscape scrolls.
    void expect_running() const;
    // Two pictures in a row are the same: the emulation waits.
    void wait_until_still() const;
};

// The middle of the slot list on the toolbar under the picture: the timeline's 256 pixels stand at the
// right end, then a 3-pixel spacer and the 126-pixel slot panel, whose list starts 32 pixels in and is 60
// wide.
[[nodiscard]] inline std::pair<int, int> slot_list_point(const Area& video) {
    return {video.right() - 256 - 3 - 126 + 32 + 30, video.bottom() + 12};
}

// The timeline at the right end of the toolbar under the picture.
[[nodiscard]] inline Area timeline_area(const Area& video) {
    return {video.right() - 256, video.bottom(), 256, 24};
}

[[nodiscard]] inline bool near(const Spot& a, const Spot& b, double distance = 3) {
    return std::abs(a.x - b.x) <= distance && std::abs(a.y - b.y) <= distance;
}
