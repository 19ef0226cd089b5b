/*
 * These tests run the GUI's startup and its About box on a headless desktop. A test changes fields
 * of the shared `headless` object, calls `gui_startup` or sends a command, and then reads the
 * globals that this set. The About tests go through `open_about_and`, which copies the dialog's
 * record while it is still open, so that the checks can come after it has closed. Because
 * `headless` outlives a test, the fixture puts back the clock and folder that the tests change.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/host.h"
#include "frontend/commands.h"
#include "frontend/gui_fixture.h"
#include "output/timer.h"

namespace {

constexpr uint16_t OK = 1;
constexpr uint32_t WHITE = 0xFFFFFF;

class Startup : public GuiTest {
protected:
    // Opens the About box and, once it waits for the user, looks at it and does `close` to it.
    void open_about_and(const std::function<void(DeskDialog)>& close) {
        headless.command(CMD_ABOUT);
        // Cleared so that a later check of the focus passes only if something gave it back to the
        // picture.
        headless.video_focused = false;
        pump({[&] {
            const DeskDialog box = headless.last_dialog;
            // A copy, so `seen` still describes the open box after `close` has changed the record
            // itself.
            seen = headless.dialogs.at(box);
            paused_while_open = machine_paused != 0;
            close(box);
        }});
    }
    HeadlessDialog seen;
    // Starts as true: if the step never runs, the check that the machine was not paused fails.
    bool paused_while_open = true;

    // Startup is run once more because the base folder and the clock derive from the two values
    // restored here; without it they would keep this test's settings.
    void TearDown() override {
        headless.counter_frequency = 1000;
        headless.documents_folder = documents_;
        gui_startup();
        GuiTest::TearDown();
    }

private:
    // Read when the fixture is constructed, before the test body can change the folder.
    std::string documents_ = headless.documents_folder;
};

// Wherever the desktop keeps the user's documents; at the root only when it keeps them nowhere.
TEST_F(Startup, TheBaseFolderIsInTheDocuments) {
    for (const auto& [documents, base] :
         {std::pair{"/home/ada/Documents", "/home/ada/Documents/Tovak"},
          std::pair{"/home/ada", "/home/ada/Tovak"}, std::pair{"", "/Tovak"}}) {
        headless.documents_folder = documents;
        gui_startup();
        EXPECT_EQ(base_folder, base);
        EXPECT_EQ(machine_gui, 1);
    }
}

TEST_F(Startup, TheClockCountsWholeMillisecondsAndWraps) {
    // Ten million counts a second are 10,000 counts a millisecond.
    headless.counter_frequency = 10'000'000;
    gui_startup();
    EXPECT_EQ(timer_now_ms(), 0);
    // The counts times a thousand no longer fit a signed 64-bit number.
    constexpr uint64_t LATER_MS = 930'000'000'000;
    // 930,000,000,000 ms are 9.3e15 counts; times a thousand that is 9.3e18, just above the signed
    // limit of about 9.22e18.
    headless.now_ms += LATER_MS;
    // The clock wraps at 2 to the 32nd: 216 full turns are taken off and 2,287,064,064 ms remain.
    EXPECT_EQ(timer_now_ms(), static_cast<double>(LATER_MS % (uint64_t{1} << 32)));
    headless.now_ms += 7;
    EXPECT_EQ(timer_now_ms(), static_cast<double>((LATER_MS + 7) % (uint64_t{1} << 32)));
}

TEST_F(Startup, WithoutACounterSdlKeepsTheTime) {
    headless.counter_frequency.reset();
    gui_startup();
    // `timer_now_ms` is a function pointer that startup sets, so the choice is checked by address,
    // without calling it.
    EXPECT_EQ(timer_now_ms, &timer_sdl_ticks_ms);
}

TEST_F(Startup, SleepsWholeMilliseconds) {
    for (const auto& [asked, slept] :
         {std::pair{2.9, 2U}, std::pair{16.0, 16U}, std::pair{0.0, 0U}, std::pair{-3.5, 0U}}) {
        // The sleep is measured on the headless clock. Fractions are cut, not rounded (2.9 sleeps
        // 2), and a negative time sleeps 0 instead of turning into a huge unsigned number.
        const uint64_t before = headless.now_ms;
        gui_sleep_ms(asked);
        EXPECT_EQ(headless.now_ms - before, slept) << asked;
    }
}

// Shared edges count as inside: a part as wide as its box still fits.
bool inside(const DeskRect& inner, const DeskRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width
           && inner.y + inner.height <= outer.y + outer.height;
}

// Rectangles that only touch do not overlap: with one at x 0 and 10 wide and the other at x 10,
// the test 10 < 10 fails.
bool overlap(const DeskRect& a, const DeskRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The parameter is one way of closing the box; each must leave the same state behind.
class AboutBox : public Startup, public testing::WithParamInterface<std::function<void(DeskDialog)>> {};

TEST_P(AboutBox, ShowsOurPictureWhileTheGameWaitsUnpaused) {
    open_about_and(GetParam());
    EXPECT_EQ(seen.title, "Tovak 1.0");
    EXPECT_TRUE(seen.modal);
    EXPECT_FALSE(paused_while_open);
    // This reads the live record, since the copy in `seen` was taken before the box closed.
    EXPECT_FALSE(headless.dialogs.at(headless.last_dialog).open);
    EXPECT_TRUE(headless.video_focused);

    // Fatal on failure, because `front` and `back` of an empty vector are undefined.
    ASSERT_EQ(seen.picture.size(), 64U * 64U);
    EXPECT_EQ(seen.picture.front(), WHITE);  // where the dialog shows through
    EXPECT_EQ(seen.picture.back(), WHITE);
    // Over 500 of the 4096 pixels must differ from white, so a blank picture fails while the
    // drawing itself may change.
    EXPECT_GT(std::count_if(seen.picture.begin(), seen.picture.end(), [](uint32_t p) { return p != WHITE; }),
              500);
}

INSTANTIATE_TEST_SUITE_P(
    Startup, AboutBox,
    testing::Values([](DeskDialog box) { headless.control(OK, NOTICE_CLICKED, 0, box); },
                    [](DeskDialog box) {
                        headless.events.push_back({.kind = DESK_KEY_DOWN, .dialog = box, .code = 0x0D});
                    },
                    [](DeskDialog box) {
                        headless.events.push_back({.kind = DESK_KEY_DOWN, .dialog = box, .code = 0x1B});
                    },
                    [](DeskDialog box) { headless.control(0, NOTICE_DIALOG_CLOSED, 0, box); }));

// The picture stands at 90,30 pixels, which the box's font makes 60,18 units.
TEST_F(Startup, TheAboutBoxFitsItsContents) {
    open_about_and([](DeskDialog box) { headless.control(OK, NOTICE_CLICKED, 0, box); });
    const DeskRect box{0, 0, seen.width, seen.height};
    // Empty until the loop meets a control of that kind.
    DeskRect group{}, button{}, label{}, picture{};
    for (const DialogControl& control : seen.controls) {
        EXPECT_TRUE(inside(control.rect, box)) << control.text;
        if (control.kind == DialogControl::GROUP) group = control.rect;
        if (control.kind == DialogControl::DEFAULT_BUTTON) button = control.rect;
        if (control.kind == DialogControl::CENTRED_LABEL) label = control.rect;
        if (control.kind == DialogControl::PICTURE) picture = control.rect;
    }
    EXPECT_EQ(picture.x, 60);
    EXPECT_EQ(picture.y, 18);
    // The group frame encloses the other three, so it is left out of the overlap checks below.
    for (const DeskRect& part : {button, label, picture}) EXPECT_TRUE(inside(part, group));
    EXPECT_FALSE(overlap(button, label));
    EXPECT_FALSE(overlap(picture, label));
    EXPECT_FALSE(overlap(picture, button));
}

// The frame behind the box still asks to be closed, and is, once the box is gone.
TEST_F(Startup, ACloseRequestEndsTheAboutBox) {
    headless.command(CMD_ABOUT);
    pump({[] { headless.close(); }});
    EXPECT_FALSE(headless.dialogs.at(headless.last_dialog).open);
    EXPECT_EQ(machine_quit_request, 1);
}

}  // namespace
