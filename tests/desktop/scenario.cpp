#include "desktop/scenario.h"

// Only pictures of new frames count: under load two pictures can come from one frame.
Spot Scenario::balloon_at_rest() const {
    Picture last = desktop.video();
    std::optional<Spot> resting = find_balloon(last);
    int frames_at_rest = 0;
    return wait_for<Spot>("the balloon to rest", [&]() -> std::optional<Spot> {
        Picture now = desktop.video();
        if (now.difference(last) == 0) return std::nullopt;
        const std::optional<Spot> spot = find_balloon(now);
        frames_at_rest = spot && resting && near(*spot, *resting, 0.5) ? frames_at_rest + 1 : 0;
        resting = spot;
        last = std::move(now);
        return frames_at_rest == 3 ? resting : std::nullopt;
    });
}

Spot Scenario::fly_right(const std::string& key, double distance) const {
    const Spot start = balloon_seen();
    desktop.key_down(key);
    wait_until("the balloon to fly right", [&] {
        const std::optional<Spot> now = balloon();
        return now && now->x >= start.x + distance;
    });
    desktop.key_up(key);
    return balloon_at_rest();
}

void Scenario::expect_running() const {
    const Picture before = desktop.video();
    wait_until("the picture to move", [&] { return desktop.video().difference(before) > 0.01; });
}

void Scenario::wait_until_still() const {
    // Three pictures alike, so that two taken within one frame do not pass for it.
    Picture last = desktop.video();
    int alike = 0;
    wait_until("the picture to stand still", [&] {
        Picture now = desktop.video();
        alike = now.difference(last) == 0 ? alike + 1 : 0;
        last = std::move(now);
        return alike == 2;
    });
}
