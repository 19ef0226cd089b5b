/*
 * Checks how joystick readings become press and release events, and how these reach the pads. Most
 * tests call the poll directly, with record in place of port 1's handler, and compare the events
 * collected in a shared list; the last two go through the pump to the ports' real buttons. One
 * poll in three acts and yields at most one event, so the number and phase of the calls decide
 * what a test sees.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frontend/desk_fixture.h"
#include "frontend/joysticks.h"

namespace {

constexpr JoystickReading AT_REST = {
    {JOYSTICK_CENTRE, JOYSTICK_CENTRE, JOYSTICK_CENTRE, JOYSTICK_CENTRE, JOYSTICK_CENTRE, JOYSTICK_CENTRE},
    0};

// The defaulted comparison lets whole vectors be compared, so a missing, extra or misplaced event
// fails the test.
struct Event {
    ButtonState state;
    int32_t code;
    bool operator==(const Event&) const = default;
};

std::vector<Event> events;

// Takes the place of the pad's handler and leaves the port untouched, so its buttons do not change
// while this is installed.
int record(ButtonState state, int32_t code, InputSource source, ControllerPort&) {
    EXPECT_EQ(source, INPUT_JOYSTICK);
    events.push_back({state, code});
    return 0;
}

// GoogleTest prints a failed comparison with this; in hex, button 1 reads as 401.
std::ostream& operator<<(std::ostream& out, const Event& event) {
    return out << (event.state == BUTTON_PRESSED ? "press " : "release ") << std::hex << event.code;
}

Event press(int32_t code) { return {BUTTON_PRESSED, code}; }
Event release(int32_t code) { return {BUTTON_RELEASED, code}; }

// Joystick 2 (id 1) on port 1, with its key events recorded.
class Joysticks : public DeskTest {
protected:
    void SetUp() override {
        DeskTest::SetUp();
        headless.joysticks[1] = AT_REST;
        port1.joystick_id = 1;
        input_joysticks_init();
        // Set after input_joysticks_init, which installs the normal handler.
        joystick_port1.event = record;
        events.clear();
    }

    // Three polls for each one that acts, as the pump makes them in as many frames.
    static std::vector<Event> poll(int acting, const JoystickReading& reading) {
        headless.joysticks[1] = reading;
        events.clear();
        // Calling in whole threes keeps the phase: the next poll again begins with two idle calls.
        // Calls made by hand must also come in threes.
        for (int call = 0; call < 3 * acting; ++call) input_joystick_poll(joystick_port1, port1);
        return events;
    }

    // Six acting polls, one for the first release of each axis, so that later events come from the
    // test's own readings.
    static void settle() { poll(6, AT_REST); }
};

TEST_F(Joysticks, AtFirstEachAxisReleasesItsLowHalfInTurn) {
    EXPECT_TRUE(joystick_port1.present);
    EXPECT_EQ(joystick_port1.name, "JOYSTICKID2");
    input_joystick_poll(joystick_port1, port1);
    input_joystick_poll(joystick_port1, port1);
    EXPECT_EQ(events, std::vector<Event>{}) << "two calls in three do nothing";
    input_joystick_poll(joystick_port1, port1);
    EXPECT_EQ(events, std::vector<Event>{release(1)});
    // Axis 0 is already done, so five releases remain and the sixth acting poll stays silent.
    EXPECT_EQ(poll(6, AT_REST),
              (std::vector<Event>{release(3), release(5), release(7), release(9), release(11)}));
}

TEST_F(Joysticks, ChangesBecomeOneEventPerActingPoll) {
    settle();
    JoystickReading reading = AT_REST;
    reading.axes[0] = 0;  // X fully left
    // The second acting poll adds nothing: a held axis is reported once.
    EXPECT_EQ(poll(2, reading), std::vector<Event>{press(1)});
    reading.axes[0] = 0xFFFF;  // straight across to the high half
    // Crossing over gives only the new press; no release of code 1 comes before it.
    EXPECT_EQ(poll(2, reading), std::vector<Event>{press(2)});
    EXPECT_EQ(poll(2, AT_REST), std::vector<Event>{release(2)});

    reading = AT_REST;
    reading.buttons = 0b1010;  // two buttons at once, and V down: buttons first, the lower first
    reading.axes[5] = 0x100;
    // Bits 1 and 3 give 0x401 and 0x403, and the low half of axis 5 gives 2 * 5 + 1 = 11; the
    // fourth acting poll has nothing left.
    EXPECT_EQ(poll(4, reading), (std::vector<Event>{press(0x401), press(0x403), press(11)}));
    reading.buttons = 0b1000;
    EXPECT_EQ(poll(1, reading), std::vector<Event>{release(0x401)});
}

// Unplugged, the joystick is looked for again every hundred acting polls.
TEST_F(Joysticks, AJoystickPluggedBackIsFoundAgain) {
    settle();
    headless.joysticks[1].reset();
    input_joystick_poll(joystick_port1, port1);
    input_joystick_poll(joystick_port1, port1);
    input_joystick_poll(joystick_port1, port1);
    EXPECT_FALSE(joystick_port1.present);
    // Starts the count from a known point, so that exactly the hundredth acting poll looks again.
    joystick_port1.reconnect_counter = 0;

    JoystickReading pressed = AT_REST;
    pressed.buttons = 1;
    EXPECT_EQ(poll(99, pressed), std::vector<Event>{});
    EXPECT_FALSE(joystick_port1.present);
    // The poll that finds the joystick reports no event; the held button comes with the next one.
    EXPECT_EQ(poll(1, pressed), std::vector<Event>{});
    EXPECT_TRUE(joystick_port1.present);
    EXPECT_EQ(poll(1, pressed), std::vector<Event>{press(0x400)});
}

TEST_F(Joysticks, NoJoystickIsNeverAsked) {
    port2.joystick_id = 255;
    input_joysticks_init();
    EXPECT_EQ(joystick_port2.name, "NULL");
    EXPECT_FALSE(joystick_port2.present);
}

// Through the pump, as the user plays: port 2's joystick is asked on other frames than port 1's.
TEST_F(Joysticks, PlayReachesEachPortsPad) {
    headless.joysticks[2] = AT_REST;
    port2.joystick_id = 2;
    port1.joystick_codes[PAD_START] = JOYSTICK_BUTTON_CODE + 4;
    port2.joystick_codes[PAD_UP] = 4;  // Y down
    // Takes up the new ids and puts the normal handlers back in place of record.
    input_joysticks_init();
    // Forty is 13 threes and one more, so port 1 next acts on the second frame below and port 2 on
    // the first. Another count may shift the expected order.
    for (int frame = 0; frame < 40; ++frame) pump();  // past the releases at the start

    headless.joysticks[1]->buttons = 1 << 4;
    headless.joysticks[2]->axes[1] = 0xFFFF;
    std::vector<std::pair<ButtonState, ButtonState>> seen;
    for (int frame = 0; frame < 3; ++frame) {
        pump();
        seen.push_back({port1.buttons[PAD_START], port2.buttons[PAD_UP]});
    }
    EXPECT_EQ(seen, (std::vector<std::pair<ButtonState, ButtonState>>{{BUTTON_RELEASED, BUTTON_PRESSED},
                                                                      {BUTTON_PRESSED, BUTTON_PRESSED},
                                                                      {BUTTON_PRESSED, BUTTON_PRESSED}}));
}

TEST_F(Joysticks, OneJoystickOnBothPortsIsAskedForPortOneOnly) {
    port2.joystick_id = 1;
    port2.joystick_codes[PAD_A] = JOYSTICK_BUTTON_CODE;
    port1.joystick_codes[PAD_B] = JOYSTICK_BUTTON_CODE;
    input_joysticks_init();
    for (int frame = 0; frame < 40; ++frame) pump();
    headless.joysticks[1]->buttons = 1;
    // Three frames include an acting poll whatever the phase, so port 2's released button is not a
    // matter of timing.
    for (int frame = 0; frame < 3; ++frame) pump();
    EXPECT_EQ(port1.buttons[PAD_B], BUTTON_PRESSED);
    EXPECT_EQ(port2.buttons[PAD_A], BUTTON_RELEASED);
}

}  // namespace
