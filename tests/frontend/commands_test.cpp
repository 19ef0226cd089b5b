/*
 * Drives the frontend through its menu commands and accelerator keys on a headless desktop. A test
 * chooses a command or presses a key, then compares two sides: what the desktop shows (check
 * marks, greyed items, title, message boxes) and what the globals of the settings, slots,
 * cartridge and machine hold. Tables of cases cover the menu marks, the keys and the changes of
 * region. A marker byte written to RAM at 0x0300 tells whether the machine was reset, restored or
 * left alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "core/bus.h"
#include "frontend/commands.h"
#include "frontend/gui_fixture.h"

namespace {

// The key that a menu item shows after its tab.
std::string shown_key(uint16_t command) {
    // An item's text is its label, a tab and the key; without a tab the item has no key and the
    // result is empty.
    const std::string& text = headless.item(command).text;
    const size_t tab = text.find('\t');
    return tab == std::string::npos ? "" : text.substr(tab + 1);
}

// How a menu names an accelerator's key.
std::string key_text(const Accelerator& accelerator) {
    // Shift is not spelled out, so an accelerator that needed it would not match its item's text.
    std::string text = (accelerator.modifiers & DESK_CTRL) ? "Ctrl+" : "";
    if (accelerator.modifiers & DESK_ALT) text += "Alt+";
    if (accelerator.key == 0x0D) return text + "Enter";
    // The function keys have consecutive codes from 0x70 for F1, so 0x73 - 0x6F = 4 gives "F4".
    if (accelerator.key >= 0x70 && accelerator.key <= 0x7B)
        return text + "F" + std::to_string(accelerator.key - 0x6F);
    // The codes of letters and digits equal their capital ASCII characters.
    return text + static_cast<char>(accelerator.key);
}

TEST_F(GuiTest, EveryAcceleratorIsTheKeyItsItemShows) {
    // Collects the commands that have an accelerator, for the check in the other direction below.
    std::vector<uint16_t> with_keys;
    for (const Accelerator& accelerator : gui_accelerators) {
        EXPECT_EQ(shown_key(accelerator.command), key_text(accelerator)) << accelerator.command;
        with_keys.push_back(accelerator.command);
    }
    // ... and no item shows a key that does nothing.
    for (const uint16_t command : headless.menu_order) {
        if (shown_key(command).empty()) continue;
        EXPECT_NE(std::count(with_keys.begin(), with_keys.end(), command), 0) << command;
    }
}

// One row: the commands are chosen in order, then each list is checked. The lists are partial, so
// an item left out of them is not checked.
struct MenuCase {
    // Becomes part of the test's name, which allows letters, digits and underscores.
    const char* what;
    std::vector<uint16_t> commands;
    std::vector<uint16_t> checked, unchecked, greyed, enabled;
    std::string title;
};

class MenuMarks : public GuiTest, public testing::WithParamInterface<MenuCase> {};

// Some commands change more than their own item. Choosing 383, Scale3X, also checks 362, the 3X
// size, and greys 360, the 1X size, since a filter brings its size along.
TEST_P(MenuMarks, FollowTheSettings) {
    const MenuCase& c = GetParam();
    for (const uint16_t command : c.commands) choose(command);
    for (const uint16_t command : c.checked) EXPECT_TRUE(checked(command)) << command;
    for (const uint16_t command : c.unchecked) EXPECT_FALSE(checked(command)) << command;
    for (const uint16_t command : c.greyed) EXPECT_FALSE(enabled(command)) << command;
    for (const uint16_t command : c.enabled) EXPECT_TRUE(enabled(command)) << command;
    // The whole title must match. At 1x it names just the region; at larger sizes it adds size,
    // filter, palette and renderer.
    EXPECT_EQ(headless.title, c.title);
}

// The console starts on NTSC at 1x, without a filter, in software, with the NTSC palette.
INSTANTIATE_TEST_SUITE_P(
    Commands, MenuMarks,
    testing::Values(MenuCase{"software",
                             {},
                             {CMD_RENDER_SOFTWARE, 360, CMD_FILTER_NONE, CMD_MODE_NTSC, 392},
                             {CMD_RENDER_OPENGL, 361, CMD_MODE_PAL},
                             {MENU_VSYNC, MENU_EFFECT, CMD_CUBE, CMD_VSYNC_ON, CMD_VSYNC_OFF, CMD_FULLSCREEN,
                              CMD_STRETCH},
                             {360, CMD_FILTER_HQ2X},
                             "Tovak (NTSC)"},
                    MenuCase{"opengl_bilinear",
                             {361, CMD_RENDER_OPENGL_BILINEAR},
                             {CMD_RENDER_OPENGL_BILINEAR, CMD_STRETCH},
                             {CMD_RENDER_SOFTWARE, CMD_RENDER_OPENGL, CMD_CUBE},
                             {},
                             {MENU_VSYNC, MENU_EFFECT, CMD_CUBE, CMD_VSYNC_ON, CMD_FULLSCREEN, CMD_STRETCH},
                             "Tovak (NTSC, 2X, no filter, NTSC palette, OpenGL Bilinear)"},
                    MenuCase{"scale3x",
                             {383},
                             {383, 362},
                             {CMD_FILTER_NONE, 360, 361},
                             {360},
                             {},
                             "Tovak (NTSC, 3X, Scale3X, NTSC palette, Software)"},
                    MenuCase{"ntsc_svideo_green",
                             {361, CMD_FILTER_NTSC_SVIDEO, 395},
                             {CMD_FILTER_NTSC_SVIDEO, 395},
                             {CMD_FILTER_NTSC_COMPOSITE, CMD_FILTER_NONE, 392},
                             {360},
                             {},
                             "Tovak (NTSC, 2X, S-Video, Green, Software)"},
                    MenuCase{"58_fps_and_skip_3",
                             {321, 343},
                             {321, 343},
                             {CMD_FPS_DEFAULT, CMD_FRAME_SKIP_DEFAULT},
                             {},
                             {},
                             "Tovak (NTSC)"},
                    MenuCase{"overscan",
                             {CMD_OVERSCAN_ON, CMD_OVERSCAN_DEFAULT_ON},
                             {CMD_OVERSCAN_ON, CMD_OVERSCAN_DEFAULT_ON},
                             {CMD_OVERSCAN_DEFAULT, CMD_OVERSCAN_OFF, CMD_OVERSCAN_DEFAULT_OFF},
                             {},
                             {},
                             "Tovak (NTSC)"},
                    MenuCase{"pal",
                             {CMD_MODE_PAL, CMD_SAVE_ON_EXIT},
                             {CMD_MODE_PAL},
                             {CMD_MODE_NTSC, CMD_MODE_AUTO},
                             {},
                             {},
                             "Tovak (PAL)"}),
    [](const auto& test) { return std::string(test.param.what); });

TEST_F(GuiTest, OpenGlRenamesTheSubmenusItEnables) {
    choose(CMD_RENDER_OPENGL);
    EXPECT_EQ(headless.item(MENU_VSYNC).text, "VSync");
    EXPECT_EQ(headless.item(MENU_EFFECT).text, "Effect");
    // The setting is a place in the list of rates, not a rate: 0 is the default and 1 the first
    // entry.
    EXPECT_EQ(general_settings.fps, 0);
    choose(321);
    EXPECT_EQ(general_settings.fps, 1);  // "58"
}

// One row: setup brings the console into a state, the key is pressed without modifiers, and
// expected reads the globals afterwards.
struct KeyCase {
    const char* what;
    std::function<void(GuiTest&)> setup;
    uint16_t key;
    std::function<bool()> expected;
};

// The public select lets the free function below choose commands on the fixture from outside it.
class Accelerators : public GuiTest, public testing::WithParamInterface<KeyCase> {
public:
    void select(uint16_t command) { choose(command); }
};

// Their items' greys hold the keys back too.
TEST_P(Accelerators, ActOnlyWhileTheirItemIsEnabled) {
    // Where the item is greyed, the row expects the setting to be the same as before the key.
    const KeyCase& c = GetParam();
    c.setup(*this);
    press(c.key);
    EXPECT_TRUE(c.expected());
}

void on(GuiTest& test, const std::vector<uint16_t>& commands) {
    // The cast holds only for a fixture of this suite, so setups using this function must not be
    // handed another GuiTest.
    for (const uint16_t command : commands) static_cast<Accelerators&>(test).select(command);
}

// The pairs differ in one condition. 382 is a filter that puts the scale at 2 and the key "1"
// leaves it there; 362 sets the scale to 3 without a filter, and "1" takes it to 1. For the empty
// slot, the absence of a message shows that no load was tried, as a failed one opens a box.
INSTANTIATE_TEST_SUITE_P(
    Commands, Accelerators,
    testing::Values(
        KeyCase{"cube_in_software", [](GuiTest&) {}, 'R', [] { return gl_output.cube == 0; }},
        KeyCase{"cube_in_opengl", [](GuiTest& test) { on(test, {CMD_RENDER_OPENGL}); }, 'R',
                [] { return gl_output.cube == 1; }},
        KeyCase{"cube_with_a_zapper",
                [](GuiTest& test) {
                    // The zapper is plugged in first, so that it is already there when OpenGL
                    // would otherwise enable the effects.
                    port2.device = PORT_ZAPPER;
                    on(test, {CMD_RENDER_OPENGL});
                },
                'R', [] { return gl_output.cube == 0 && !headless.item(MENU_EFFECT).enabled; }},
        KeyCase{"1x_under_a_filter", [](GuiTest& test) { on(test, {382}); }, '1',
                [] { return video_settings.scale == 2; }},
        KeyCase{"1x_without_a_filter", [](GuiTest& test) { on(test, {362}); }, '1',
                [] { return video_settings.scale == 1; }},
        KeyCase{"load_with_an_empty_slot", [](GuiTest&) {}, vk::F4, [] { return headless.messages.empty(); }},
        KeyCase{"stretch_in_software", [](GuiTest&) {}, 'P', [] { return gl_output.keep_aspect == 0; }}),
    [](const auto& test) { return std::string(test.param.what); });

TEST_F(GuiTest, CtrlAndAltKeysNeedTheirModifier) {
    // Fullscreen is greyed in software. With OpenGL chosen, only the missing Alt can hold Enter
    // back.
    choose(CMD_RENDER_OPENGL);
    press(0x0D);  // Enter alone
    EXPECT_EQ(video_settings.fullscreen, 0);
    // An extra modifier counts as a mismatch too: Ctrl+Shift+W must not save the settings, while
    // Ctrl+W does.
    press('W', DESK_CTRL | DESK_SHIFT);
    EXPECT_FALSE(std::filesystem::exists(in_folder("Tovak.cfg")));
    press('W', DESK_CTRL);
    EXPECT_TRUE(std::filesystem::exists(in_folder("Tovak.cfg")));
    press(0x73, DESK_ALT);  // Alt+F4
    // Quitting is a request left in a flag, so the test process lives on to read it.
    EXPECT_EQ(machine_quit_request, 1);
}

// F3 steps forward and F2 back through six slots: from 5 forward is 0, and from 0 back is 5.
TEST_F(GuiTest, SlotsWrapAround) {
    for (const auto& [from, key, to] : {std::tuple{5U, vk::F3, 0U}, std::tuple{0U, vk::F2, 5U},
                                        std::tuple{2U, vk::F3, 3U}, std::tuple{2U, vk::F2, 1U}}) {
        // The slots' commands are consecutive, so the slot number is added to the first.
        choose(CMD_SLOT_0 + from);
        press(key);
        EXPECT_EQ(state_slots.current_slot, to);
        // The current slot is shown in two places, the toolbar's list and the menu, and both must
        // follow the key. In the menu exactly one of the six items may be checked.
        EXPECT_EQ(headless.combo_selected, static_cast<int>(to));
        for (unsigned slot = 0; slot < 6; ++slot) EXPECT_EQ(checked(CMD_SLOT_0 + slot), slot == to);
    }
}

TEST_F(GuiTest, ASavedSlotCanBeLoaded) {
    choose(CMD_SLOT_0 + 2);
    // Slot 2 has no file yet, so both ways to load, the menu item and the toolbar button, are held
    // back until F1 writes one.
    EXPECT_FALSE(enabled(CMD_LOAD_STATE));
    EXPECT_FALSE(headless.windows[DESK_LOAD_BUTTON].enabled);
    put_ram(0x0300, {0x5A});
    press(vk::F1);
    EXPECT_TRUE(std::filesystem::exists(in_folder("save/game.p02")));
    EXPECT_TRUE(enabled(CMD_LOAD_STATE));
    EXPECT_TRUE(headless.windows[DESK_LOAD_BUTTON].enabled);
    // Overwriting the marker after the save means that 0x5A can only come back out of the slot.
    put_ram(0x0300, {0x00});
    press(vk::F4);
    EXPECT_EQ(cpu_ram[0x0300], 0x5A);
    EXPECT_TRUE(headless.messages.empty());
    EXPECT_FALSE(machine_paused);
}

// The error stream of a desktop program is seldom seen.
TEST_F(GuiTest, AFailedSaveOrLoadIsShownInABox) {
    press(vk::F1);
    // The file still exists, so loading stays enabled, but cut to 100 bytes it cannot be loaded.
    // The 0x77 in RAM must survive the attempt.
    std::filesystem::resize_file(in_folder("save/game.p00"), 100);
    put_ram(0x0300, {0x77});
    press(vk::F4);
    EXPECT_EQ(cpu_ram[0x0300], 0x77);
    std::filesystem::remove_all(in_folder("save"));
    // A plain file under the folder's name keeps the folder from being created, which fails the
    // save whatever rights the user has.
    write_text("save", "a file where the folder should be");
    choose(CMD_SLOT_0 + 4);
    press(vk::F1);

    // The boxes are kept in the order they were shown, the failed load before the failed save.
    ASSERT_EQ(headless.messages.size(), 2U);
    EXPECT_EQ(headless.messages[0].text, "The state could not be loaded.");
    EXPECT_EQ(headless.messages[1].text, "The state could not be saved.");
    EXPECT_TRUE(headless.messages[1].warning);
    EXPECT_FALSE(machine_paused);
    // The game's own file still records the slot saved to.
    EXPECT_NE(text_of("pgs/game.pgs").find("last save slot = 4"), std::string::npos);
}

// One row: the setting to start from, the command chosen, whether the console should reset, the
// item then checked and the machine type that then runs.
struct ModeCase {
    const char* what;
    ModeSetting from;
    uint16_t command;
    bool resets;
    uint16_t checked;
    MachineType type;
};

class Modes : public GuiTest, public testing::WithParamInterface<ModeCase> {};

// A change of region powers the console on again, which fills the RAM anew.
TEST_P(Modes, ResetOnlyWhenTheRegionChanges) {
    const ModeCase& c = GetParam();
    // The setting is written directly, so the refresh is needed to bring the menu in line with it;
    // the running machine is not restarted by this.
    general_settings.mode = c.from;
    gui_refresh_ui();
    put_ram(0x0300, {0x5A});
    choose(c.command);
    // The marker survives unless the RAM was filled anew. Between auto and NTSC it must survive,
    // because auto resolves to NTSC for this cartridge; going to PAL must replace it.
    EXPECT_EQ(cpu_ram[0x0300] != 0x5A, c.resets);
    EXPECT_EQ(machine_timing.type, c.type);
    EXPECT_TRUE(checked(c.checked));
    EXPECT_FALSE(machine_paused);
}

// The test cartridge is an NTSC one.
INSTANTIATE_TEST_SUITE_P(
    Commands, Modes,
    testing::Values(ModeCase{"same", MODE_NTSC, CMD_MODE_NTSC, false, CMD_MODE_NTSC, MACHINE_NTSC},
                    ModeCase{"auto_to_ntsc", MODE_AUTO, CMD_MODE_NTSC, false, CMD_MODE_NTSC, MACHINE_NTSC},
                    ModeCase{"ntsc_to_auto", MODE_NTSC, CMD_MODE_AUTO, false, CMD_MODE_AUTO, MACHINE_NTSC},
                    ModeCase{"ntsc_to_pal", MODE_NTSC, CMD_MODE_PAL, true, CMD_MODE_PAL, MACHINE_PAL}),
    [](const auto& test) { return std::string(test.param.what); });

TEST_F(GuiTest, ModeChangeWithinARegionKeepsTheFrameRate) {
    choose(321);  // 58 frames a second
    choose(CMD_MODE_AUTO);
    // The chosen 58 must still be in force, not the region's own default rate.
    EXPECT_EQ(machine_timing.fps, 58);
}

// Opens files through the same key as the user, with the dialog's answer prepared in advance.
class Open : public GuiTest {
protected:
    void open(std::optional<std::string> path) {
        // The answer is queued before the key is pressed, as the dialog asks for it during the
        // press. An empty optional stands for Cancel.
        headless.chosen_files.push_back(std::move(path));
        press('O', DESK_CTRL);
    }
    // The cartridge that the fixture has running before a test opens another.
    static std::string game() { return test_folder() + "/game.nes"; }
};

TEST_F(Open, StartsTheChosenCartridge) {
    const std::string other = test_folder() + "/other.nes";
    // The first cartridge reads 0xFF at this place, so 0xEA in the program ROM shows that the new
    // one was really loaded, not just its path noted.
    write_file(other, ines_image({.prg_fill = 0xEA}));
    open(other);
    EXPECT_EQ(std::string(cart_info.rom_path.data()), other);
    EXPECT_EQ(prg_rom[1], 0xEA);
    ASSERT_EQ(headless.offered_filters.size(), 2U);
    EXPECT_EQ(headless.offered_filters[0].name, "Nes");
    EXPECT_EQ(headless.offered_filters[0].patterns, "*.nes;*.NES");
    EXPECT_EQ(headless.offered_filters[1].patterns, "*.*");
    EXPECT_TRUE(headless.messages.empty());
    // The keys must go to the picture again once the dialog is gone.
    EXPECT_TRUE(headless.video_focused);
    EXPECT_FALSE(machine_paused);
}

// The game that runs is not given up for one that cannot run.
TEST_F(Open, AFileThatDoesNotLoadLeavesTheGameAsItWas) {
    const std::string broken = test_folder() + "/broken.nes";
    // Ten bytes, too short for the 16-byte iNES header and without its signature.
    write_file(broken, {'N', 'O', 'T', ' ', 'a', ' ', 'c', 'a', 'r', 't'});
    put_ram(0x0300, {0x5A});
    open(broken);
    ASSERT_EQ(headless.messages.size(), 1U);
    EXPECT_NE(headless.messages[0].text.find(broken), std::string::npos);
    EXPECT_TRUE(headless.messages[0].warning);
    EXPECT_EQ(std::string(cart_info.rom_path.data()), game());
    EXPECT_EQ(cpu_ram[0x0300], 0x5A);
    // Path, RAM and program ROM are checked separately, since a load that failed halfway could
    // have replaced one and not the others.
    EXPECT_EQ(prg_rom[1], 0xFF);
    EXPECT_FALSE(machine_paused);
    EXPECT_EQ(machine_quit_request, 0);
    // Running on shows that the old game still works and that no reset was merely put off to the
    // next frame.
    run_frames(2);
    EXPECT_EQ(cpu_ram[0x0300], 0x5A);
}

// Cancelling is no failure, so unlike a broken file it shows no box.
TEST_F(Open, CancelDoesNothing) {
    put_ram(0x0300, {0x5A});
    open(std::nullopt);
    EXPECT_EQ(std::string(cart_info.rom_path.data()), game());
    EXPECT_EQ(cpu_ram[0x0300], 0x5A);
    EXPECT_TRUE(headless.messages.empty());
    EXPECT_FALSE(machine_paused);
}

}  // namespace
