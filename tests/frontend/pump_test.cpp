/*
 * Feeds made-up desktop events to the frontend's pump and checks what becomes of them in the
 * controller ports, the pause and fast-forward flags, the timeline and the mouse state. Events are
 * queued first, through key(), move() and button() or straight into headless.events, and take
 * effect in the next pump(). Callables handed to pump() run in turn while the machine is held
 * paused. They look at the state there and queue the events that move things on, so a pause needs
 * its ending event from one of them or already in the queue.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/ppu.h"
#include "frontend/desk_fixture.h"
#include "frontend/gui_fixture.h"

namespace {

using Keys = std::vector<std::pair<uint16_t, bool>>;

struct KeyCase {
    const char* what;
    PortDevice port1_device;
    Keys keys;  // all within one pump
    // The state expected of A on each port once the pump is over.
    ButtonState port1_a, port2_a;
};

class PumpKeys : public DeskTest, public testing::WithParamInterface<KeyCase> {};

// Both pads have S on A, so one press shows who gets it. Port 1 keeps it while it holds a standard
// pad, and otherwise it goes on to port 2. A press that follows Shift or Esc within the pump
// reaches neither port.
TEST_P(PumpKeys, ReachThePorts) {
    const KeyCase& c = GetParam();
    port1.device = c.port1_device;
    port2.keyboard_codes[PAD_A] = 'S';  // port 2 shares port 1's A key
    port_setup();
    for (const auto& [code, down] : c.keys) key(code, down);
    pump();
    EXPECT_EQ(port1.buttons[PAD_A], c.port1_a);
    EXPECT_EQ(port2.buttons[PAD_A], c.port2_a);
}

// 'S' is A on both pads; port 1 takes it first.
INSTANTIATE_TEST_SUITE_P(
    Pump, PumpKeys,
    testing::Values(
        KeyCase{"press", PORT_STANDARD_PAD, {{'S', true}}, BUTTON_PRESSED, BUTTON_RELEASED},
        KeyCase{"press and release",
                PORT_STANDARD_PAD,
                {{'S', true}, {'S', false}},
                BUTTON_RELEASED,
                BUTTON_RELEASED},
        KeyCase{"repeat", PORT_STANDARD_PAD, {{'S', true}, {'S', true}}, BUTTON_PRESSED, BUTTON_RELEASED},
        KeyCase{"port 1 unconnected", PORT_DISABLED, {{'S', true}}, BUTTON_RELEASED, BUTTON_PRESSED},
        KeyCase{"port 1 a Zapper", PORT_ZAPPER, {{'S', true}}, BUTTON_RELEASED, BUTTON_PRESSED},
        KeyCase{"after Shift",
                PORT_STANDARD_PAD,
                {{vk::SHIFT, true}, {'S', true}},
                BUTTON_RELEASED,
                BUTTON_RELEASED},
        KeyCase{"after Esc",
                PORT_STANDARD_PAD,
                {{vk::ESCAPE, true}, {'S', true}},
                BUTTON_RELEASED,
                BUTTON_RELEASED},
        KeyCase{"Left without Ctrl",
                PORT_STANDARD_PAD,
                {{vk::LEFT, true}, {'S', true}},
                BUTTON_PRESSED,
                BUTTON_RELEASED}),
    [](const auto& test) {
        // GoogleTest takes only letters, digits and underscores in these names, so "after Esc"
        // becomes after_Esc.
        std::string name = test.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Left steps through the timeline only while Ctrl is held; without it the key goes to the pad like
// the others.
TEST_F(DeskTest, LeftWithoutCtrlIsAnOrdinaryKey) {
    key(vk::LEFT, true);
    pump();
    EXPECT_EQ(port1.buttons[PAD_LEFT], BUTTON_PRESSED);
}

TEST_F(DeskTest, EscNeverPressesAPadButton) {
    // Esc is bound to Start on purpose: even an explicit binding must not let it through.
    port1.keyboard_codes[PAD_START] = vk::ESCAPE;
    key(vk::ESCAPE, true);
    pump();
    EXPECT_EQ(port1.buttons[PAD_START], BUTTON_RELEASED);
}

// A button held before Shift or Ctrl comes up with its key, even within the same pump.
TEST_F(DeskTest, AReleaseAfterShiftOrCtrlReachesThePort) {
    for (const uint16_t modifier : {vk::SHIFT, vk::CONTROL}) {
        key('S', true);
        pump();
        // Stops here if the press never arrived, as the released state checked below would then
        // prove nothing.
        ASSERT_EQ(port1.buttons[PAD_A], BUTTON_PRESSED);
        key(modifier, true);
        // The release falls while the modifier is still down. A press at this point would be kept
        // from the ports, but a release kept back would leave the button stuck.
        key('S', false);
        key(modifier, false);
        pump();
        EXPECT_EQ(port1.buttons[PAD_A], BUTTON_RELEASED) << "after key " << modifier;
        // Ctrl went down and up within the pump, so its pause must be over as well.
        EXPECT_FALSE(machine_paused);
    }
}

// Esc leaves fullscreen, and does nothing else in a window.
TEST_F(GuiTest, EscLeavesFullscreen) {
    choose(CMD_RENDER_OPENGL);
    press(vk::RETURN, DESK_ALT);
    // Without fullscreen reached first, the zero expected after Esc would hold anyway.
    ASSERT_EQ(video_settings.fullscreen, 1);
    press(vk::ESCAPE);
    EXPECT_EQ(video_settings.fullscreen, 0);
    EXPECT_FALSE(headless.fullscreen_frame);
    // The second Esc finds a window and must not switch back to fullscreen.
    press(vk::ESCAPE);
    EXPECT_EQ(video_settings.fullscreen, 0);
}

// Fast forward follows the key's state: it lasts past the pump that saw the press and ends with
// the release.
TEST_F(DeskTest, ShiftHoldsFastForward) {
    key(vk::SHIFT, true);
    pump();
    EXPECT_TRUE(pace.fast_forward);
    key(vk::SHIFT, false);
    pump();
    EXPECT_FALSE(pace.fast_forward);
}

// The close box while Ctrl is held or the slot list is open: the pump lets go, and the main loop quits.
TEST_F(DeskTest, ACloseRequestWhilePausedLeavesThePump) {
    // An event that pauses the machine, and the one that undoes it.
    struct Case {
        DeskEvent pause, resume;
    };
    for (const Case& c :
         {Case{{.kind = DESK_KEY_DOWN, .code = vk::CONTROL, .pressed = true},
               {.kind = DESK_KEY_UP, .code = vk::CONTROL}},
          Case{{.kind = DESK_CONTROL, .code = DESK_SLOT_COMBO, .notice = NOTICE_LIST_OPENED},
               {.kind = DESK_CONTROL, .code = DESK_SLOT_COMBO, .notice = NOTICE_LIST_CLOSED}}}) {
        headless.events.push_back(c.pause);
        // The close request arrives during the pause, and resume has not been sent yet, so the
        // pump has to return on the request alone.
        pump({[] {
            EXPECT_TRUE(machine_paused);
            headless.close();
        }});
        EXPECT_TRUE(machine_quit_request);
        // The request outlasts the pump and is cleared here, or the next pump would start with it
        // still set.
        machine_quit_request = 0;
        // What caused the pause is still in force after the close, so its counterpart is sent
        // before the next case begins.
        headless.events.push_back(c.resume);
        pump();
        EXPECT_FALSE(machine_paused);
    }
}

TEST_F(DeskTest, AMenuOrAMoveHoldsTheMachine) {
    // Cleared first, so that the check at the end shows the pump gave the focus to the video
    // window.
    headless.video_focused = false;
    headless.events.push_back({.kind = DESK_MODAL_BEGIN});
    pump({[] {
        EXPECT_TRUE(machine_paused);
        // Queued from inside the pause; this event is what lets the pump return.
        headless.events.push_back({.kind = DESK_MODAL_END});
    }});
    EXPECT_FALSE(machine_paused);
    EXPECT_TRUE(headless.video_focused);
}

// A held turbo button is down for one frame in every rate + 1.
TEST_F(DeskTest, TurboPressesOnEveryFourthFrameAtRateThree) {
    // The 3 is the rate, which makes one pressed frame in 3 + 1.
    port2.turbo_b = {1, 3, 0};
    std::string seen;
    for (int frame = 0; frame < 8; ++frame) {
        pump();
        seen += port2.buttons[PAD_B] == BUTTON_PRESSED ? 'P' : '.';
    }
    // Counting from 0, the presses fall on frames 2 and 6, four apart.
    EXPECT_EQ(seen, "..P...P.");
    EXPECT_EQ(port2.buttons[PAD_A], BUTTON_RELEASED);
}

// --- Timeline browsing with Ctrl ------------------------------------------------------------------------

class Browsing : public DeskTest {
protected:
    // Three snapshots, each with its number in RAM and on the screen, then the present: 9.
    void SetUp() override {
        // An override replaces the base's SetUp, so it has to be called by hand, and before the
        // marks are written.
        DeskTest::SetUp();
        // The comma runs mark() before timeline_take(), so position 0 holds number 1 and position
        // 2 holds number 3.
        for (uint8_t number = 1; number <= 3; ++number) mark(number), timeline_take();
        mark(9);
    }

    // Puts the number in two places, so that a test can tell the restored machine, seen in RAM,
    // from the picture on show.
    static void mark(uint8_t number) {
        cpu_ram[0x10] = number;
        std::fill(ppu_screen.begin(), ppu_screen.end(), number);
    }

    // One pixel is enough, as mark() fills the whole screen with the same number.
    static uint16_t shown() { return ppu_screen[1000]; }
};

// Browsing starts on the newest of the three positions, 2, and stays within 0 to 2. Letting go of
// Ctrl loads the snapshot it stands on, and play goes on from there.
TEST_F(Browsing, CtrlShowsTheSnapshotsAndGoesOnFromTheOneLeftOn) {
    ASSERT_EQ(timeline.count, 3);
    key(vk::CONTROL, true);
    key(vk::LEFT, true);
    pump({[] {
              EXPECT_TRUE(machine_paused);
              // One Left goes from position 2 to 1, where the snapshot numbered 2 is.
              EXPECT_EQ(headless.trackbar_position, 1);
              EXPECT_EQ(shown(), 2);
              // The Left that moved the timeline must not reach the pad too.
              EXPECT_EQ(port1.buttons[PAD_LEFT], BUTTON_RELEASED);
              key(vk::LEFT, true);
              // Two Lefts from position 1: the first reaches 0, and the second has nowhere to go.
              key(vk::LEFT, true);
          },
          [] {
              EXPECT_EQ(headless.trackbar_position, 0);
              EXPECT_EQ(shown(), 1);
              key(vk::RIGHT, true);
              key(vk::RIGHT, true);
              // Three Rights from position 0: two reach 2, and the third changes nothing.
              key(vk::RIGHT, true);
          },
          [] {
              // The newest position is the present.
              EXPECT_EQ(headless.trackbar_position, 2);
              // Shows 9, the state before Ctrl, and not the 3 of the last snapshot.
              EXPECT_EQ(shown(), 9);
              key(vk::LEFT, true);
              // Left has moved to position 1 by now, so this release goes on from the snapshot
              // numbered 2.
              key(vk::CONTROL, false);
          }});
    EXPECT_FALSE(machine_paused);
    EXPECT_EQ(cpu_ram[0x10], 2);
    // Number 3 lay ahead of the point gone back to and is dropped, which leaves 1 and 2.
    EXPECT_EQ(timeline.count, 2);
}

// On the newest position no snapshot is loaded: RAM keeps its 9 and the timeline all three
// entries.
TEST_F(Browsing, LettingGoOnTheNewestPositionOnlyGoesOn) {
    key(vk::CONTROL, true);
    key(vk::CONTROL, false);
    pump();
    EXPECT_FALSE(machine_paused);
    EXPECT_EQ(cpu_ram[0x10], 9);
    EXPECT_EQ(timeline.count, 3);
    EXPECT_EQ(shown(), 9);
}

// --- The mouse ------------------------------------------------------------------------------------------

void move(int x, int y, bool in_video = true) {
    // A false in_video stands for a move reported by another window, whose coordinates do not
    // count for the picture.
    headless.events.push_back({.kind = DESK_MOUSE_MOVE, .x = x, .y = y, .in_video_child = in_video});
}
// A which of 0 is the left button and 1 the right.
void button(uint16_t which, bool pressed) {
    headless.events.push_back({.kind = DESK_MOUSE_BUTTON, .code = which, .pressed = pressed});
}

// Three pixels a degree, and a second drag goes on from where the first left the Cube.
TEST_F(DeskTest, DraggingTurnsTheCube) {
    gl_output.cube = 1;
    gl_output.cube_angle_x = gl_output.cube_angle_y = 0;
    move(30, 60);
    button(0, true);
    // 30 pixels right add 10 degrees to cube_angle_y, and 30 pixels up take 10 from cube_angle_x.
    move(60, 30);
    button(0, false);
    // The button is up, so this move turns nothing and only sets where the next drag starts.
    move(300, 300);
    pump();
    EXPECT_FLOAT_EQ(gl_output.cube_angle_x, -10);
    EXPECT_FLOAT_EQ(gl_output.cube_angle_y, 10);

    button(0, true);
    // From 300, 300 this is 3 right and 6 down: y goes from 10 to 11, and x from -10 to -8.
    move(303, 306);
    pump();
    EXPECT_FLOAT_EQ(gl_output.cube_angle_x, -8);
    EXPECT_FLOAT_EQ(gl_output.cube_angle_y, 11);
}

TEST_F(DeskTest, OnlyTheVideoWindowPlacesThePointer) {
    move(40, 50);
    move(7, 9, false);
    // The button counts although the last move came from outside the video window.
    button(1, true);
    pump();
    EXPECT_EQ(gui_mouse.x, 40);
    EXPECT_EQ(gui_mouse.y, 50);
    EXPECT_TRUE(gui_mouse.right);
    EXPECT_FALSE(gui_mouse.left);
}

struct AimCase {
    const char* what;
    Renderer renderer;
    FilterKind filter;
    bool overscan;
    // The screen pixel the aim should land on.
    int column, row;
};

class ZapperAiming : public DeskTest, public testing::WithParamInterface<AimCase> {};

// The pointer at 101, 51 of a window twice the screen's size, whose OpenGL picture starts at 20, 10.
TEST_P(ZapperAiming, FindsTheScreenPixel) {
    const AimCase& c = GetParam();
    video_settings.renderer = c.renderer;
    video_settings.filter = c.filter;
    // Each screen pixel covers two window pixels both ways, so positions are halved and the
    // remainder dropped.
    video_settings.zapper_x_factor = video_settings.zapper_y_factor = 2;
    // Set for all the cases, though the software ones must come out as if the picture started at
    // 0, 0.
    gl_output.quad_x0 = 20;
    gl_output.quad_y0 = 10;
    overscan = {c.overscan, 8, 8, 8, 9};
    move(101, 51);
    button(0, true);
    pump();
    const ZapperAim aim = gui_zapper_aim();
    EXPECT_EQ(aim.column, c.column);
    EXPECT_EQ(aim.row, c.row);
    EXPECT_TRUE(aim.trigger);
    EXPECT_FALSE(aim.turned_away);
}

// Plain software halves 101, 51 to 50, 25. Overscan hides 8 columns and 8 rows at the start, which
// gives 58, 33. OpenGL first takes off 20, 10, and 81, 41 halves to 40, 20. The NTSC filter
// changes the column only.
INSTANTIATE_TEST_SUITE_P(Pump, ZapperAiming,
                         testing::Values(AimCase{"software", RENDERER_SOFTWARE, FILTER_NONE, false, 50, 25},
                                         AimCase{"ntsc", RENDERER_SOFTWARE, FILTER_NTSC, false, 49, 25},
                                         AimCase{"overscan", RENDERER_SOFTWARE, FILTER_NONE, true, 58, 33},
                                         AimCase{"ntsc_overscan", RENDERER_SOFTWARE, FILTER_NTSC, true, 59,
                                                 33},
                                         AimCase{"opengl", RENDERER_OPENGL, FILTER_NONE, false, 40, 20}),
                         [](const auto& test) { return std::string(test.param.what); });

TEST_F(DeskTest, TheRightButtonTurnsTheZapperAwayAndNoPictureAimsNowhere) {
    // With no picture the factors are zero and cannot serve as divisors; the aim must still come
    // out, at a column below 1.
    video_settings.zapper_x_factor = video_settings.zapper_y_factor = 0;
    button(1, true);
    pump();
    const ZapperAim aim = gui_zapper_aim();
    EXPECT_TRUE(aim.turned_away);
    EXPECT_FALSE(aim.trigger);
    EXPECT_LT(aim.column, 1);
}

}  // namespace
