#pragma once

// A running machine on the headless desktop, with the user's hands on the keyboard, the mouse and the
// joysticks. Each test gets its own base folder and finds the settings, the ports and the desktop as they
// were.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "core/general_settings.h"
#include "core/machine.h"
#include "core/ports.h"
#include "core/timing.h"
#include "frontend/gui.h"
#include "frontend/joysticks.h"
#include "frontend/key_names.h"
#include "frontend/pump.h"
#include "frontend/settings_fixture.h"
#include "output/opengl.h"
#include "output/video.h"
#include "platform/headless/headless.h"
#include "state/slots.h"
#include "state/timeline.h"
#include "support/console.h"

// Port 1's pad on the keyboard; port 2's pad too, on other keys.
constexpr PadBindings PORT1_KEYS = {'S', 'A', 'Z', 'X', vk::UP, vk::DOWN, vk::LEFT, vk::RIGHT, 'W', 'Q'};
constexpr PadBindings PORT2_KEYS = {'K', 'J', 'N', 'M', 'I', 'O', 'U', 'P', 'L', 'H'};

// The console is on before the settings fixture notes the base folder to come back to, so that tests
// after these find the console's own.
struct ConsoleOn {
    ConsoleOn() { [[maybe_unused]] static const bool on = (boot(), true); }
};

class DeskTest : private ConsoleOn, public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // As the test console starts: no sound, the plain picture.
        general_settings.audio_enabled = 0;
        video_settings.renderer = RENDERER_SOFTWARE;
        video_settings.filter = FILTER_NONE;
        video_settings.scale = 1;
        const std::string folder = base_folder;
        boot();
        base_folder = folder;
        headless.events.clear();
        headless.joysticks = {};
        headless.messages.clear();
        headless.when_idle = nullptr;
        port1.device = port2.device = PORT_STANDARD_PAD;
        port1.keyboard_codes = PORT1_KEYS;
        port2.keyboard_codes = PORT2_KEYS;
        port1.joystick_codes = port2.joystick_codes = {};
        port1.joystick_id = port2.joystick_id = 255;
        port1.turbo_a = port1.turbo_b = port2.turbo_a = port2.turbo_b = {};
        port_setup();
        input_joysticks_init();
        machine_set_paused(false);
        pace_fast_forward_off();
    }

    void TearDown() override {
        headless.when_idle = nullptr;
        headless.events.clear();
        machine_quit_request = 0;
        machine_set_paused(false);
        timeline.browsing = timeline.dragging = 0;
        gl_output = gl_;
        gui_mouse = {};
        overscan = overscan_;
        SettingsTest::TearDown();
        port_setup();
        input_joysticks_init();
    }

    // Runs one pump; whenever it waits for the user, the next of `steps` acts. A wait with no step left
    // fails the test, closes the dialogs and lets the machine go on.
    void pump(std::deque<std::function<void()>> steps = {}) {
        headless.when_idle = [&steps] {
            if (steps.empty()) {
                ADD_FAILURE() << "the front end waits for more than the test does";
                for (const auto& [number, dialog] : headless.dialogs) {
                    if (dialog.open) headless.control(0, NOTICE_DIALOG_CLOSED, 0, number);
                }
                machine_set_paused(false);
                return;
            }
            const auto step = std::move(steps.front());
            steps.pop_front();
            step();
        };
        gui_pump_events();
        headless.when_idle = nullptr;
        EXPECT_TRUE(steps.empty()) << steps.size() << " steps were never taken";
    }

    static void key(uint16_t code, bool down, DeskDialog dialog = 0) {
        headless.events.push_back(
            {.kind = down ? DESK_KEY_DOWN : DESK_KEY_UP, .dialog = dialog, .code = code, .pressed = down});
    }

    // The open dialog with this title.
    static DeskDialog dialog_number(const std::string& title) {
        for (const auto& [number, dialog] : headless.dialogs) {
            if (dialog.open && dialog.title == title) return number;
        }
        return 0;
    }

private:
    GlOutput gl_ = gl_output;
    OverscanBorders overscan_ = overscan;
};
