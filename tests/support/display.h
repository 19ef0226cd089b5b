#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "output/video.h"
#include "support/environment.h"

// A private X server (Xvfb). While this lives, DISPLAY names it, for this process and those it starts.
class VirtualDisplay {
public:
    // `screen` is width x height x depth; `options` go to Xvfb. Returns once the server takes connections.
    explicit VirtualDisplay(const std::string& screen = "1280x1024x24",
                            const std::vector<std::string>& options = {});
    ~VirtualDisplay();

    [[nodiscard]] bool running() const { return display_.has_value(); }

    // The top left corner of what the screen shows now. Only at depth 24.
    [[nodiscard]] VideoPicture screenshot(int width, int height) const;

private:
    pid_t server_ = -1;
    std::string folder_;  // where the server keeps its screen, as a file
    std::optional<ScopedVariable> display_;
    ScopedVariable sdl_driver_{"SDL_VIDEODRIVER", "x11"};
};
