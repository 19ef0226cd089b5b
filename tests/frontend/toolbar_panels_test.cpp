/*
 * These tests work the toolbar's slot panel and timeline bar by sending the notices that the
 * controls would send, and then look at which picture is on the screen. Every picture is painted
 * in a single number, which identifies it. In both parts an opening notice (list opened, thumb
 * grabbed) pauses the machine, browsing swaps only the picture, and the closing notice decides
 * what the machine goes on with. The handling happens in `pump`, so the effect of a notice sent in
 * one step is checked in the next step or after the loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/ppu.h"
#include "frontend/desk_fixture.h"
#include "frontend/toolbar_panels.h"

namespace {

void paint(uint16_t value) { std::fill(ppu_screen.begin(), ppu_screen.end(), value); }
// One pixel is enough, since `paint` gives all of them the same value.
uint16_t shown() { return ppu_screen[5000]; }

// --- The slot panel -------------------------------------------------------------------------------------

// Slots 1 and 3 hold pictures of 0x11 and 0x13; the present picture is 0x05.
class SlotPanel : public DeskTest {
protected:
    void SetUp() override {
        DeskTest::SetUp();
        // Files left by an earlier test would make slots look used; the scan after it brings the
        // slot records in line with the empty folder.
        std::filesystem::remove_all(base_folder + "/save");
        state_scan_slots();
        for (const unsigned slot : {1U, 3U}) {
            state_slots.current_slot = slot;
            // Painted before saving, because the preview later shows the picture stored in the
            // state.
            paint(0x10 + slot);
            // A fatal failure in SetUp keeps the test body from running on slots that were not
            // filled.
            ASSERT_EQ(state_save_slot(), 0);
        }
        // The loop leaves slot 3 chosen; the tests start from slot 0, which holds no file.
        gui_set_slot_clamped(0);
        paint(0x05);
    }

    // Asking for an item's look has a side effect: while the list is open, a highlighted item also
    // puts its slot's picture on the screen. Some tests therefore call this and ignore the result.
    static DeskItemLook look(int item, bool highlighted) {
        return gui_item_look(0, DESK_SLOT_COMBO, item, highlighted);
    }
};

TEST_F(SlotPanel, TheOpenListPreviewsTheHighlightedSlot) {
    headless.control(DESK_SLOT_COMBO, NOTICE_LIST_OPENED);
    pump({[] {
        EXPECT_TRUE(machine_paused);
        EXPECT_EQ(look(3, true).text, "Slot 3");
        EXPECT_EQ(shown(), 0x13);
        look(1, true);
        EXPECT_EQ(shown(), 0x11);
        look(2, true);  // no file: the present picture
        EXPECT_EQ(shown(), 0x05);
        look(3, true);
        // The control's own selection is set before the closing notice, which carries no item
        // number.
        headless.combo_selected = 3;
        headless.video_focused = false;
        headless.control(DESK_SLOT_COMBO, NOTICE_LIST_CLOSED);
    }});
    EXPECT_FALSE(machine_paused);
    EXPECT_EQ(state_slots.current_slot, 3U);
    EXPECT_TRUE(headless.item(704 + 3).checked);
    EXPECT_TRUE(headless.video_focused);
    EXPECT_EQ(shown(), 0x05) << "the machine goes on from its own picture";
    EXPECT_FALSE(state_slots.preview_backup_taken);
}

// The wheel over the closed list changes its item: that is the slot F1 saves into from then on. While
// the list is open, only its closing chooses.
TEST_F(SlotPanel, TheClosedListsItemIsTheSlotInUse) {
    // As with a real control, the list already shows its new item when the notice arrives.
    headless.combo_selected = 2;
    headless.control(DESK_SLOT_COMBO, NOTICE_SELECTION_CHANGED, 2);
    headless.press(vk::F1);
    pump();
    EXPECT_EQ(state_slots.current_slot, 2U);
    EXPECT_TRUE(headless.item(704 + 2).checked);
    EXPECT_FALSE(headless.item(704 + 0).checked);
    EXPECT_TRUE(std::filesystem::is_regular_file(base_folder + "/save/game.p02"));
    // Slot 0 was in use before, so a file here would mean that the key saved into the old slot.
    EXPECT_FALSE(std::filesystem::exists(base_folder + "/save/game.p00"));

    headless.control(DESK_SLOT_COMBO, NOTICE_LIST_OPENED);
    // Two steps, so that the loop handles the selection notice before the second step checks that
    // the slot is still 2.
    pump({[] {
              headless.combo_selected = 4;
              headless.control(DESK_SLOT_COMBO, NOTICE_SELECTION_CHANGED, 4);
          },
          [] {
              EXPECT_EQ(state_slots.current_slot, 2U) << "the open list only previews";
              headless.combo_selected = 5;
              headless.control(DESK_SLOT_COMBO, NOTICE_LIST_CLOSED);
          }});
    EXPECT_EQ(state_slots.current_slot, 5U);
    EXPECT_TRUE(headless.item(704 + 5).checked);
}

TEST_F(SlotPanel, ItemsShowWhichSlotsHoldAFile) {
    const DeskItemLook used = look(1, false), empty = look(2, false), highlighted = look(2, true);
    EXPECT_EQ((std::array{used.back.red, used.back.green, used.back.blue, used.text_colour.red}),
              (std::array<uint8_t, 4>{255, 255, 255, 0}));
    // A slot without a file keeps the light background but has its text in grey, 200 for each
    // colour.
    EXPECT_EQ(
        (std::array{empty.back.red, empty.text_colour.red, empty.text_colour.green, empty.text_colour.blue}),
        (std::array<uint8_t, 4>{255, 200, 200, 200}));
    EXPECT_EQ((std::array{highlighted.back.red, highlighted.back.blue, highlighted.text_colour.red}),
              (std::array<uint8_t, 3>{0, 255, 255}));
    EXPECT_EQ(shown(), 0x05) << "a closed list previews nothing";
}

TEST_F(SlotPanel, SaveAndLoadButtons) {
    // The button is pressed although there is nothing to load; afterwards it must be disabled
    // until a save fills the slot.
    headless.control(DESK_LOAD_BUTTON, NOTICE_CLICKED);
    pump();
    EXPECT_FALSE(headless.windows[DESK_LOAD_BUTTON].enabled) << "slot 0 holds no file";

    // A marker in RAM: saved as 0x77, cleared below, and back again only if the load restored the
    // machine.
    cpu_ram[0x10] = 0x77;
    headless.video_focused = false;
    headless.control(DESK_SAVE_BUTTON, NOTICE_CLICKED);
    pump();
    EXPECT_TRUE(std::filesystem::is_regular_file(base_folder + "/save/game.p00"));
    EXPECT_TRUE(headless.windows[DESK_LOAD_BUTTON].enabled);
    EXPECT_TRUE(headless.video_focused);

    cpu_ram[0x10] = 0;
    headless.control(DESK_LOAD_BUTTON, NOTICE_CLICKED);
    pump();
    EXPECT_EQ(cpu_ram[0x10], 0x77);
    EXPECT_FALSE(machine_paused);
}

TEST_F(SlotPanel, TheSlotChosenElsewhereIsClampedAndShown) {
    // Slots run from 0 to 5, so 9 becomes 5, and the list in the toolbar follows.
    gui_set_slot_clamped(9);
    EXPECT_EQ(state_slots.current_slot, 5U);
    EXPECT_EQ(headless.combo_selected, 5);
}

// --- The timeline bar -----------------------------------------------------------------------------------

class TimelineBar : public DeskTest {
protected:
    // Snapshot number n holds n both in RAM and as its picture, and stands at position n - 1. The
    // present is marked 9 afterwards, so `count` must stay below 9 for the two to be told apart.
    void take(int count) {
        for (int number = 1; number <= count; ++number) {
            cpu_ram[0x10] = number;
            paint(number);
            timeline_take();
        }
        cpu_ram[0x10] = 9;
        paint(9);
    }

    static void grab() { headless.control(DESK_TIMELINE_BAR, NOTICE_THUMB_GRABBED); }
    static void drag_to(int position) {
        headless.trackbar_position = position;  // where the user left the thumb
        headless.control(DESK_TIMELINE_BAR, NOTICE_THUMB_MOVED, position);
    }
    static void release() { headless.control(DESK_TIMELINE_BAR, NOTICE_THUMB_RELEASED); }
};

TEST_F(TimelineBar, DraggingShowsTheSnapshotsAndReleasingGoesOnFromOne) {
    take(3);
    // Three snapshots take positions 0 to 2, and the thumb rests on the newest.
    EXPECT_EQ(headless.trackbar_position, 2);
    grab();
    drag_to(1);
    pump({[] {
              EXPECT_TRUE(machine_paused);
              EXPECT_TRUE(timeline.dragging);
              EXPECT_EQ(shown(), 2);
              drag_to(9);  // beyond the newest: back to it
          },
          [] {
              EXPECT_EQ(headless.trackbar_position, 2);
              // Past the end the present picture returns, which is 9, and not the newest
              // snapshot's 3.
              EXPECT_EQ(shown(), 9);
              drag_to(0);
          },
          [] {
              EXPECT_EQ(shown(), 1);
              release();
          }});
    EXPECT_FALSE(machine_paused);
    EXPECT_FALSE(timeline.dragging);
    // Until the release only the picture changed; now RAM comes from the first snapshot too.
    EXPECT_EQ(cpu_ram[0x10], 1);
    // Snapshots newer than the one chosen are dropped, since the machine goes on from there.
    EXPECT_EQ(timeline.count, 1);
}

TEST_F(TimelineBar, ReleasingOnTheNewestOrAnEmptyBarRestoresNothing) {
    for (const int count : {3, 0}) {
        // Clears what the previous pass left, so that the second pass really has an empty bar.
        ASSERT_EQ(timeline_reset(), 0);
        take(count);
        grab();
        drag_to(5);
        pump({[] {
            // With 3 snapshots the thumb goes back to 2; with none it stays at 0 instead of -1.
            EXPECT_EQ(headless.trackbar_position, std::max(timeline.count - 1, 0));
            release();
        }});
        EXPECT_FALSE(machine_paused);
        EXPECT_EQ(cpu_ram[0x10], 9) << count << " snapshots";
        EXPECT_EQ(timeline.count, count);
    }
}

// Moving the thumb while nobody holds it (or Ctrl) shows nothing.
TEST_F(TimelineBar, OnlyAHeldThumbBrowses) {
    take(3);
    // There is no `grab` before this, which is the whole difference from the tests above.
    drag_to(0);
    pump();
    EXPECT_EQ(shown(), 9);
}

TEST_F(TimelineBar, TheTooltipTellsTheSnapshotsAge) {
    struct Case {
        int count, position;
        const char* text;
    };
    // Each position is 5 seconds from the next, counted back from the newest: with 13 snapshots,
    // position 0 is 12 steps back, or -60 sec.
    for (const Case& c : {Case{13, 12, "0 sec"}, Case{13, 0, "-60 sec"}, Case{13, 11, "-5 sec"},
                          Case{3, 0, "-10 sec"}, Case{0, 0, "0 sec"}}) {
        timeline.count = c.count;
        headless.trackbar_position = c.position;
        EXPECT_EQ(gui_tooltip_text(), c.text) << c.count << " snapshots, position " << c.position;
    }
    // The counts above were set by hand with no snapshots behind them, so the count goes back to 0
    // before other code relies on it.
    timeline.count = 0;
}

}  // namespace
