#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "support/environment.h"

// A private X server (Xvfb). While this lives, DISPLAY names it, for this process and those it starts.
class VirtualDisplay {
public:
    // `screen` is width x height x depth; `options` go to Xvfb. Returns once the server takes connections.
    explicit VirtualDisplay(const std::string& screen = "1280x1024x24",
                            const std::vector<std::string>& options = {});
    ~VirtualDisplay();

    [[nodiscard]] bool running() const { return display_.has_value(); }

private:
    pid_t server_ = -1;
    std::optional<ScopedVariable> display_;
    ScopedVariable sdl_driver_{"SDL_VIDEODRIVER", "x11"};
};
