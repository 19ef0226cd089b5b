// Binding a pad button to another key in the input dialogs, and finding it bound after a restart.

#include "desktop/scenario.h"

namespace {

class Input : public Scenario {
protected:
    // Clicks the middle of a dialog's control, given in the dialog's units: the dialog is `units_wide` by
    // `units_high` of them.
    void click_control(const std::string& dialog, int units_wide, int units_high, int x, int y, int width,
                       int height) const {
        const Area area = desktop.window_area(dialog);
        desktop.click(area.x + (2 * x + width) * area.width / (2 * units_wide),
                      area.y + (2 * y + height) * area.height / (2 * units_high));
    }
};

// "Input Configuration" is 224 by 78 units, "Controller Setup" 276 by 263.
TEST_F(Input, ARebindingIsKeptAcrossARestart) {
    desktop.start(DEMO_UNFILTERED);
    desktop.key("alt+s i Return");
    const std::string ports = desktop.wait_for_window("^Input Configuration$");
    desktop.keep_picture("input configuration");
    click_control(ports, 224, 78, 164, 16, 50, 14);  // port 1's Setup
    const std::string pad = desktop.wait_for_window("^Controller 1 setup$");
    desktop.keep_picture("controller setup");
    // F5's name is longer than one character, the kind of name the file once read back as another key.
    click_control(pad, 276, 263, 79, 143, 50, 14);  // RIGHT on the keyboard
    desktop.key("F5");
    desktop.keep_picture("captured");
    click_control(pad, 276, 263, 167, 242, 50, 14);  // OK
    desktop.wait_for_window_gone("^Controller 1 setup$");
    click_control(ports, 224, 78, 117, 57, 50, 14);  // OK
    desktop.wait_for_window_gone("^Input Configuration$");
    const fs::path input = desktop.settings_folder() / "input.cfg";
    wait_until("the binding in input.cfg",
               [&] { return read_text(input).find("P1K Right  = F5") != std::string::npos; });

    desktop.focus(desktop.main_window());
    desktop.key("alt+F4");
    ASSERT_EQ(desktop.wait_for_exit(), 0);
    desktop.start(DEMO_UNFILTERED);
    const Spot start = balloon_at_rest();
    // The arrow no longer flies the balloon; F5 does.
    desktop.key_down("Right");
    expect_running();
    expect_running();
    desktop.key_up("Right");
    EXPECT_TRUE(near(balloon_at_rest(), start));
    fly_right("F5", 40);
}

}  // namespace
