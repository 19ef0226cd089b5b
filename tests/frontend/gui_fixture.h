#pragma once

// The desk fixture, for tests that change the windows, the video mode and the menu: each finds them as
// the last left them, and the main frame windowed.

#include <string>

#include "frontend/desk_fixture.h"
#include "frontend/gui.h"
#include "frontend/menu.h"
#include "output/opengl.h"

class GuiTest : public DeskTest {
protected:
    void TearDown() override {
        // The desk fixture puts the OpenGL record back whole, texture surface and all.
        gl_release();
        DeskTest::TearDown();
        gui_windows_shown = false;
        headless.fullscreen_frame = false;
        headless.cursor_shown = true;
        headless.chosen_files.clear();
        // The settings are back; the windows and surfaces follow them.
        video_set_mode(VIDEO_KEEP, VIDEO_KEEP, VIDEO_KEEP, VIDEO_KEEP, true);
    }

    // Chooses a menu item, or presses a key with these DeskModifier bits, and lets the pump handle it.
    void choose(uint16_t command) {
        headless.command(command);
        pump();
    }
    void press(uint16_t code, uint8_t modifiers = 0) {
        headless.press(code, modifiers);
        pump();
    }

    static bool checked(uint16_t command) { return headless.item(command).checked; }
    static bool enabled(uint16_t command) { return headless.item(command).enabled; }
};
