/*
 * These tests check where the main window and the parts of its toolbar end up when the user
 * changes the size, hides the overscan or goes to fullscreen and back. Commands and key presses go
 * in through the fixture, and the rectangles come back from the headless desktop. The fullscreen
 * tests turn on whether the windows have been shown, because only then is there a placement to
 * return to. The last test has the desktop refuse the window before it allows it.
 */
#include <gtest/gtest.h>

#include "frontend/gui_fixture.h"

namespace {

DeskRect rect_of(DeskWindow window) { return headless.windows[window].rect; }

// One size of the picture and the toolbar it leads to. The commands are chosen in order, so the
// overscan is switched after the size; `timeline_x` counts from the toolbar's left edge.
struct LayoutCase {
    const char* what;
    std::vector<uint16_t> commands;
    int width, height;  // of the picture
    int timeline_x, timeline_width;
    bool slot_panel_shown;
};

class Layout : public GuiTest, public testing::WithParamInterface<LayoutCase> {};

// The toolbar lies under the picture: filler, spacer, slot panel, spacer, then the timeline on the right.
TEST_P(Layout, FitsTheWindowsToThePicture) {
    const LayoutCase& c = GetParam();
    for (const uint16_t command : c.commands) choose(command);

    EXPECT_EQ(rect_of(DESK_MAIN_FRAME).width, c.width);
    // The toolbar adds 26 to the picture's height: 240 lines make a frame of 266.
    EXPECT_EQ(rect_of(DESK_MAIN_FRAME).height, c.height + 26);
    EXPECT_EQ(rect_of(DESK_VIDEO_CHILD), (DeskRect{0, 0, c.width, c.height}));
    EXPECT_EQ(rect_of(DESK_TOOLBAR), (DeskRect{0, c.height, c.width, 26}));
    // The timeline ends at the right edge. At 2x with overscan hidden the picture is (256 - 17) *
    // 2 = 478 wide, so a timeline of 256 starts at 222.
    EXPECT_EQ(rect_of(DESK_TIMELINE_PANEL), (DeskRect{c.timeline_x, 0, c.timeline_width, 24}));
    EXPECT_EQ(rect_of(DESK_TIMELINE_BAR), (DeskRect{0, 0, c.timeline_width - 4, 24}));
    EXPECT_EQ(headless.windows[DESK_SLOT_PANEL].shown, c.slot_panel_shown);
    // At 1x the timeline takes the whole width, so there are no places to check for the other
    // parts.
    if (!c.slot_panel_shown) return;
    EXPECT_EQ(rect_of(DESK_SPACER_RIGHT), (DeskRect{c.timeline_x - 3, 0, 3, 24}));
    // Counted leftwards from the timeline: 3 for the spacer and 126 for the panel make 129, and
    // the left spacer makes 132. At 2x, with the timeline at 256, the panel stands at 127, the
    // left spacer at 124, and the filler is 124 wide.
    EXPECT_EQ(rect_of(DESK_SLOT_PANEL), (DeskRect{c.timeline_x - 129, 0, 126, 24}));
    EXPECT_EQ(rect_of(DESK_SPACER_LEFT), (DeskRect{c.timeline_x - 132, 0, 3, 24}));
    EXPECT_EQ(rect_of(DESK_TOOLBAR_FILLER), (DeskRect{0, 0, c.timeline_x - 132, 24}));
}

// Overscan hides 8 lines at the top and bottom, 8 columns on the left and 9 on the right.
INSTANTIATE_TEST_SUITE_P(Windows, Layout,
                         testing::Values(LayoutCase{"1x", {360}, 256, 240, 0, 256, false},
                                         LayoutCase{"1x_with_overscan", {360, 371}, 239, 224, 0, 239, false},
                                         LayoutCase{"2x", {361}, 512, 480, 256, 256, true},
                                         LayoutCase{"2x_with_overscan", {361, 371}, 478, 448, 222, 256, true},
                                         LayoutCase{"4x", {363}, 1024, 960, 768, 256, true}),
                         [](const auto& test) { return std::string(test.param.what); });

TEST_F(GuiTest, AltEnterTwiceReturnsToTheWindowAsItWas) {
    choose(CMD_RENDER_OPENGL);
    choose(361);
    // Marks the window as being on the screen, so that going to fullscreen keeps its placement;
    // the next test goes there without this.
    gui_windows_shown = true;
    headless.frame_placement.x = 300;
    headless.frame_placement.y = 200;
    const DeskRect windowed = headless.frame_placement;

    press(vk::RETURN, DESK_ALT);
    EXPECT_TRUE(headless.fullscreen_frame);
    EXPECT_EQ(headless.frame_placement, (DeskRect{0, 0, 1920, 1080}));
    EXPECT_FALSE(headless.cursor_shown);
    EXPECT_TRUE(headless.video_focused);
    EXPECT_FALSE(machine_paused);
    // No window size is ticked in fullscreen, yet the scale is kept, as the checks after the
    // return show.
    for (uint16_t size = 360; size <= 363; ++size) EXPECT_FALSE(checked(size)) << size;

    press(vk::RETURN, DESK_ALT);
    EXPECT_FALSE(headless.fullscreen_frame);
    EXPECT_EQ(headless.frame_placement, windowed);
    EXPECT_TRUE(headless.cursor_shown);
    EXPECT_EQ(video_settings.scale, 2);
    EXPECT_TRUE(checked(361));
}

// Nothing was on the screen yet to go back to: the window stays where the mode change put it.
TEST_F(GuiTest, FullscreenFromTheSettingsKeepsNoPlacement) {
    choose(CMD_RENDER_OPENGL);
    // A second monitor to the right of the first: fullscreen must cover this one and not start at
    // 0,0.
    headless.monitor = {1920, 0, 1280, 1024};
    gui_toggle_fullscreen();
    EXPECT_EQ(headless.frame_placement, (DeskRect{1920, 0, 1280, 1024}));
    gui_windows_shown = true;
    press(vk::RETURN, DESK_ALT);
    EXPECT_EQ(headless.frame_placement.x, 1920);
    EXPECT_EQ(headless.frame_placement.y, 0);
    // The size still returns to 1x; only the position is left from the fullscreen mode.
    EXPECT_EQ(rect_of(DESK_MAIN_FRAME).width, 256);
    // `headless` is shared, and other tests count on a 1920 by 1080 monitor.
    headless.monitor = {0, 0, 1920, 1080};
}

// The Cube is turned, and the Zapper aimed, with the mouse.
TEST_F(GuiTest, FullscreenKeepsThePointerThatTheMouseNeeds) {
    choose(CMD_RENDER_OPENGL);
    port2.device = PORT_ZAPPER;
    press(vk::RETURN, DESK_ALT);
    EXPECT_TRUE(headless.cursor_shown);
    press(vk::RETURN, DESK_ALT);
    // The Zapper is unplugged first, so that only the Cube can account for the pointer in the next
    // check.
    port2.device = PORT_STANDARD_PAD;
    choose(CMD_CUBE);
    press(vk::RETURN, DESK_ALT);
    EXPECT_TRUE(headless.cursor_shown);
    // Choosing the Cube again turns it off, and the pointer must vanish at once, without leaving
    // fullscreen.
    choose(CMD_CUBE);
    EXPECT_FALSE(headless.cursor_shown);
}

TEST_F(GuiTest, ARefusedWindowIsReported) {
    for (const auto& [refusal, text] : {std::pair{DESK_REGISTRATION_FAILED, "Window Registration Failed!"},
                                        std::pair{DESK_CREATION_FAILED, "Window Creation Failed!"}}) {
        // Emptied for each refusal, so that the count of one below means this refusal's message.
        headless.messages.clear();
        headless.create_result = refusal;
        EXPECT_EQ(gui_create_main_window(), 1);
        ASSERT_EQ(headless.messages.size(), 1U);
        EXPECT_EQ(headless.messages[0].title, "Error!");
        EXPECT_EQ(headless.messages[0].text, text);
        EXPECT_TRUE(headless.messages[0].warning);
    }
    headless.create_result = DESK_CREATED;
    ASSERT_EQ(gui_create_main_window(), 0);
    // The slot list and the timeline's range are filled in once the window could be created.
    EXPECT_EQ(headless.combo_items,
              (std::vector<std::string>{"Slot 0", "Slot 1", "Slot 2", "Slot 3", "Slot 4", "Slot 5"}));
    // Positions 0 to 12 give room for thirteen snapshots.
    EXPECT_EQ(headless.trackbar_last, 12);
}

}  // namespace
