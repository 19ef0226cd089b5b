/*
 * Checks the saving and loading of Tovak.cfg, input.cfg and the per-game files in pgs. Tests
 * either set the globals, save and compare the text, or write a text, load it and compare the
 * globals. Between the two, settings are moved off the expected value, so that a load that does
 * nothing is noticed. Further tests make saving or loading fail through a full disk, another user
 * or a kill, and check that the files on disk stay whole.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "frontend/key_names.h"
#include "frontend/settings_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Compared byte for byte, comments and blank lines included, so a change to the writer or to a
// default has to be made here too. Lines end in a bare LF here, and with_crlf() converts them for
// the comparison.
const std::string DEFAULT_MAIN_FILE =
    "# possible values: auto, pal, ntsc\npreferred mode = auto\n\n"
    "# possible values: default, 58, 57. ..., 45, 44\nframes per second = default\n\n"
    "# possible values: default, 1, ... 9\nframe skip = default\n\n"
    "# possible values: 1x, 2x, 3x, 4x\n# Note : 1x works only with 'filter = none'\nsize window = 2x\n\n"
    "# possible values: on, off\noverscan default = off\n\n"
    "# possible values: none, bilinear, scale2x, scale3x, scale4x, hq2x, hq3x, hq4x, ntsc\nfilter = ntsc\n\n"
    "# possible values: composite, svideo, rgb\nntsc filter format = composite\n\n"
    "# possible values: pal, ntsc, sony, mono, green\npalette = ntsc\n\n"
    "# possible values: software, opengl\nrendering = opengl\n\n"
    "# possible values: on, off\nvsync = on\n\n"
    "# possible values: yes, no\nfullscreen = no\n\n"
    "# possible values: yes, no\nstretch in fullscreen = yes\n\n"
    "# possible values: on, off\naudio = on\n\n"
    "# possible values: 44100, 22050, 11025\nsample rate = 44100\n\n"
    "# possible values: mono, stereo\nchannels = stereo\n\n"
    "# possible values: yes, no\nsave settings on exit = no\n\n";

// The blanks that line up the equals signs are part of the expected text, though the reader
// ignores them. Player 2 is NULL throughout but for its joystick id, because the fixture cleared
// its codes.
const std::string DEFAULT_INPUT_FILE =
    "# input configuration\n\n"
    "# possible values: disable, standard, zapper\ncontroller 1 = standard\n\n"
    "# possible values: disable, standard, zapper\ncontroller 2 = disable\n\n"
    "# player 1 keyboard\n"
    "P1K A      = S\nP1K B      = A\nP1K Select = Z\nP1K Start  = X\nP1K Up     = Up\n"
    "P1K Down   = Down\nP1K Left   = Left\nP1K Right  = Right\nP1K TurboA = W\nP1K TurboB = Q\n"
    "# player 1 joystick\n"
    "P1J Id     = JOYSTICKID1\n"
    "P1J A      = JB1\nP1J B      = JB0\nP1J Select = JB8\nP1J Start  = JB9\nP1J Up     = JA1MIN\n"
    "P1J Down   = JA1PLS\nP1J Left   = JA0MIN\nP1J Right  = JA0PLS\nP1J TurboA = JB2\nP1J TurboB = JB3\n"
    "# player 2 keyboard\n"
    "P2K A      = NULL\nP2K B      = NULL\nP2K Select = NULL\nP2K Start  = NULL\nP2K Up     = NULL\n"
    "P2K Down   = NULL\nP2K Left   = NULL\nP2K Right  = NULL\nP2K TurboA = NULL\nP2K TurboB = NULL\n"
    "# player 2 joystick\n"
    "P2J Id     = JOYSTICKID2\n"
    "P2J A      = NULL\nP2J B      = NULL\nP2J Select = NULL\nP2J Start  = NULL\nP2J Up     = NULL\n"
    "P2J Down   = NULL\nP2J Left   = NULL\nP2J Right  = NULL\nP2J TurboA = NULL\nP2J TurboB = NULL\n";

void set_rom_path(const std::string& path) {
    cart_info.rom_path = {};
    // The array was zeroed and the last byte is left out of the copy, so even a path that is too
    // long ends in a zero.
    std::strncpy(cart_info.rom_path.data(), path.c_str(), cart_info.rom_path.size() - 1);
}

TEST_F(SettingsTest, FirstStartWritesBothFilesWithTheDefaults) {
    // Both are moved off what is expected below, so that the load has to set them.
    general_settings.mode = MODE_PAL;
    video_settings.force_rebuild = 0;
    settings_load_all();
    EXPECT_EQ(general_settings.mode, MODE_AUTO);
    EXPECT_EQ(video_settings.force_rebuild, 1);
    EXPECT_EQ(text_of("Tovak.cfg"), with_crlf(DEFAULT_MAIN_FILE));
    EXPECT_EQ(text_of("input.cfg"), with_crlf(DEFAULT_INPUT_FILE));
    // The text passes through this temporary file, which must not be left behind.
    EXPECT_FALSE(fs::exists(in_folder("Tovak.cfg.tmp")));
}

TEST_F(SettingsTest, SavedSettingsComeBackAtTheNextStart) {
    // In order: save on exit, mode, audio, sample rate, channels, fps and frame skip. The fps is a
    // position in the list of choices: 15 is the last of the fifteen rates from 58 down to 44, so
    // the file says 44.
    general_settings = {1, MODE_PAL, 0, SAMPLE_RATE_11025, CHANNELS_MONO, 15, 9};
    // A reference to the global, so the checks after the load see the values just read.
    auto& video = video_settings;
    video.scale = 4;
    video.windowed_scale = 3;  // fullscreen keeps the windowed size
    video.fullscreen = 1;
    video.overscan_default = 1;
    video.filter = FILTER_BILINEAR;
    video.ntsc_format = NTSC_RGB;
    video.palette = PALETTE_GREEN;
    video.renderer = RENDERER_SOFTWARE;
    video.vsync = 0;
    gl_output.keep_aspect = 1;
    port1.device = PORT_ZAPPER;
    port2.device = PORT_STANDARD_PAD;
    // 255 is the id written as NULL, for no joystick.
    port2.joystick_id = 255;
    port2.keyboard_codes[PAD_START] = 0x0D;
    // 0x41F is JB31, the last button that has a name.
    port2.joystick_codes[PAD_TURBO_B] = 0x41F;
    // Writes input.cfg as well, which is read below without a save of its own.
    settings_save_main_file();

    const std::string text = text_of("Tovak.cfg");
    // The software renderer is written as sotfware; MainFileReading shows that the reader takes
    // this spelling and software alike.
    for (const char* line :
         {"\nsize window = 3x\n", "\nrendering = sotfware\n", "\nstretch in fullscreen = no\n",
          "\nframes per second = 44\n", "\nsample rate = 11025\n", "\nchannels = mono\n"}) {
        EXPECT_NE(text.find(with_crlf(line)), std::string::npos) << line;
    }
    const std::string input = text_of("input.cfg");
    EXPECT_NE(input.find(with_crlf("\nP2K Start  = Enter\n")), std::string::npos);
    EXPECT_NE(input.find(with_crlf("\nP2J Id     = NULL\n")), std::string::npos);

    // Copied before the ports are reset, to compare with what the load brings back.
    const ControllerPort saved1 = port1, saved2 = port2;
    settings_set_defaults();
    // Wiped in full after the defaults, so that port 2's values below can come only from the file.
    port2 = {};
    settings_load_all();
    EXPECT_EQ(general_settings.save_on_exit, 1);
    EXPECT_EQ(general_settings.mode, MODE_PAL);
    EXPECT_EQ(general_settings.audio_enabled, 0);
    EXPECT_EQ(general_settings.sample_rate, SAMPLE_RATE_11025);
    EXPECT_EQ(general_settings.channels, CHANNELS_MONO);
    EXPECT_EQ(general_settings.fps, 15);
    EXPECT_EQ(general_settings.frame_skip, 9);
    // The scale was 4 at the save, but the file holds the windowed 3, and both scales are set from
    // it.
    EXPECT_EQ(video.scale, 3);
    EXPECT_EQ(video.windowed_scale, 3);
    EXPECT_EQ(video.fullscreen, 1);
    EXPECT_EQ(video.overscan_default, 1);
    EXPECT_EQ(video.filter, FILTER_BILINEAR);
    EXPECT_EQ(video.ntsc_format, NTSC_RGB);
    EXPECT_EQ(video.palette, PALETTE_GREEN);
    EXPECT_EQ(video.renderer, RENDERER_SOFTWARE);
    EXPECT_EQ(video.vsync, 0);
    EXPECT_EQ(gl_output.keep_aspect, 1);
    for (const auto& [read, saved] : {std::pair{port1, saved1}, std::pair{port2, saved2}}) {
        EXPECT_EQ(read.device, saved.device);
        EXPECT_EQ(read.joystick_id, saved.joystick_id);
        EXPECT_EQ(read.keyboard_codes, saved.keyboard_codes);
        EXPECT_EQ(read.joystick_codes, saved.joystick_codes);
    }
}

// The file has one word for both OpenGL renderers, so the bilinear variant comes back as the plain
// one.
TEST_F(SettingsTest, OpenGlBilinearIsWrittenAsOpenGl) {
    video_settings.renderer = RENDERER_OPENGL_BILINEAR;
    settings_save_main_file();
    EXPECT_NE(text_of("Tovak.cfg").find(with_crlf("\nrendering = opengl\n")), std::string::npos);
    video_settings.renderer = RENDERER_SOFTWARE;
    settings_load_all();
    EXPECT_EQ(video_settings.renderer, RENDERER_OPENGL);
}

// Each file starts from the defaults.
struct ReadCase {
    const char* text;
    // A function and not a value, as the setting has to be looked up after the load.
    std::function<int()> setting;
    int expected;
};

TEST_F(SettingsTest, MainFileReading) {
    const auto frame_skip = [] { return general_settings.frame_skip; };
    const auto renderer = [] { return video_settings.renderer; };
    const auto palette = [] { return video_settings.palette; };
    // Packs two settings into one number: 33 means that scale and windowed_scale are both 3.
    const auto scales = [] { return video_settings.scale * 10 + video_settings.windowed_scale; };
    // Blanks and tabs are dropped from keys and values, even inside a number: 220 50 reads as
    // 22050. The last value that is known wins, so purple after green leaves green. In the last
    // row audio off adds 0 and mono adds 1, which gives 1.
    const ReadCase cases[] = {
        {"Frame skip = 3\n", frame_skip, 0},  // keys are case-sensitive
        {"frameskip=3\n", frame_skip, 3},
        {" frame\t skip  =   3  \n", frame_skip, 3},
        {"rendering = Software\n", renderer, RENDERER_OPENGL},
        {"rendering = sotfware\n", renderer, RENDERER_SOFTWARE},
        {"rendering = software\n", renderer, RENDERER_SOFTWARE},  // as the comment offers
        {"filter = nofilter\n", [] { return video_settings.filter; }, FILTER_NONE},
        {"size window = none\n", scales, 22},
        {"size window = 3x\n", scales, 33},
        {"stretch in fullscreen = no\n", [] { return gl_output.keep_aspect; }, 1},
        {"sample rate = 220 50\n", [] { return general_settings.sample_rate; }, SAMPLE_RATE_22050},
        {"palette = green\npalette = mono\n", palette, PALETTE_MONO},
        {"palette = green\npalette = purple\n", palette, PALETTE_GREEN},
        {"==palette=green\n", palette, PALETTE_GREEN},
        {"# palette = green\npalette\npalette =\n= green\n", palette, PALETTE_NTSC},
        {"palette = green", palette, PALETTE_GREEN},  // no newline at the end
        {"# possible values: on, off\r\naudio = off\r\n\r\nchannels = mono\r\n",
         [] { return general_settings.audio_enabled * 10 + general_settings.channels; }, 1},
    };
    for (const ReadCase& test : cases) {
        // Undoes what the row before has set, so that an ignored line shows the default.
        settings_set_defaults();
        write_text("Tovak.cfg", test.text);
        settings_load_all();
        EXPECT_EQ(test.setting(), test.expected) << test.text;
    }
}

TEST_F(SettingsTest, InputFileReading) {
    const auto device2 = [] { return port2.device; };
    const auto id1 = [] { return port1.joystick_id; };
    // Unlike in the main file, an unknown joystick name is not passed over but sets 0: joystickid3
    // after NULL gives 0, not 255, and JB32 clears the default JB1. For the codes, JA3PLS is 2 * 3
    // + 2 = 8.
    const ReadCase cases[] = {
        {"controller 2 = zapper\n", device2, PORT_ZAPPER},
        {"controller 2 = Zapper\n", device2, PORT_DISABLED},
        {"P1J Id = JOYSTICKID15\n", id1, 14},
        {"P1J Id = NULL\n", id1, 255},
        {"P1J Id = JOYSTICKID16\n", id1, 0},
        {"P1J Id = NULL\nP1J Id = joystickid3\n", id1, 0},
        {"P2J Up = JA3PLS\n", [] { return port2.joystick_codes[PAD_UP]; }, 8},
        {"P1J A = JB32\n", [] { return port1.joystick_codes[PAD_A]; }, 0},
        {"P1KTurboB=F12\r\n", [] { return port1.keyboard_codes[PAD_TURBO_B]; }, 0x7B},
        {"P1K A = a\n", [] { return port1.keyboard_codes[PAD_A]; }, 'A'},
        {"P2K Left = NumPad4\n", [] { return port2.keyboard_codes[PAD_LEFT]; }, 100},
    };
    for (const ReadCase& test : cases) {
        settings_set_defaults();
        write_text("input.cfg", test.text);
        settings_load_all();
        EXPECT_EQ(test.setting(), test.expected) << test.text;
    }
}

// Names of more than one character, and the characters the reader treats specially, survive the file.
TEST_F(SettingsTest, EveryKeyReadsBackAsItself) {
    // A round covers 20 codes, ten on each port: first 1 to 10 and 11 to 20, and last 241 to 260,
    // where those past 0xFF are held at 0xFF.
    for (int32_t first = 1; first <= 0xFF; first += 2 * PAD_BUTTON_COUNT) {
        for (size_t button = 0; button < PAD_BUTTON_COUNT; ++button) {
            port1.keyboard_codes[button] = std::min<int32_t>(first + static_cast<int32_t>(button), 0xFF);
            // The 10 is the number of buttons on port 1, so port 2 goes on where port 1 ends.
            port2.keyboard_codes[button] = std::min<int32_t>(first + static_cast<int32_t>(button + 10), 0xFF);
        }
        const ControllerPort saved1 = port1, saved2 = port2;
        settings_save_input_file();
        // Cleared, so that the codes compared below must have come out of the file.
        port1.keyboard_codes = port2.keyboard_codes = {};
        settings_load_input_file();
        EXPECT_EQ(port1.keyboard_codes, saved1.keyboard_codes);
        EXPECT_EQ(port2.keyboard_codes, saved2.keyboard_codes);
    }
    // The fourth code, 0xBB, is the key named =, which puts the separator itself in the value: P1K
    // Start  = =.
    port1.keyboard_codes = {0x0D, 0x09, 0x74, 0xBB, 0x20, 0x65, 0x10, 0x11, 0x5D, 0x08};
    settings_save_input_file();
    EXPECT_NE(text_of("input.cfg")
                  .find(with_crlf("P1K A      = Enter\nP1K B      = Tab\nP1K Select = F5\n"
                                  "P1K Start  = =\nP1K Up     = Spacebar\nP1K Down   = NumPad5\n")),
              std::string::npos);
}

// The old file stays whole when the new one cannot be written.
TEST_F(SettingsTest, FailedWriteKeepsTheOldFile) {
    // Writes both files with the defaults, which are the old files that must survive.
    settings_load_all();
    // Changed so that a save that did get through would show in the files.
    video_settings.palette = PALETTE_GREEN;
    port1.keyboard_codes[PAD_A] = 'K';
    CaptureStderr();
    {
        // The limit lasts to the end of this block, so the checks below run without it.
        const FullDisk disk(64);
        settings_save_main_file();
        settings_save_input_file();
    }
    // One message for the two saves: the input file fails without a word.
    EXPECT_EQ(GetCapturedStderr(), "ERROR: File not found : Tovak.cfg");
    EXPECT_EQ(text_of("Tovak.cfg"), with_crlf(DEFAULT_MAIN_FILE));
    EXPECT_EQ(text_of("input.cfg"), with_crlf(DEFAULT_INPUT_FILE));
    EXPECT_FALSE(fs::exists(in_folder("Tovak.cfg.tmp")));
    EXPECT_FALSE(fs::exists(in_folder("input.cfg.tmp")));
}

// Whatever stops a save, each file is left whole: as it was, or as the save meant it to be.
TEST_F(SettingsTest, OldFilesSurviveAReadOnlyFolderAndAKillMidWrite) {
    const std::array<std::string, 3> names = {"Tovak.cfg", "input.cfg", "pgs/Mario.pgs"};
    const auto texts = [&] {
        std::array<std::string, 3> files;
        for (size_t file = 0; file < names.size(); ++file) files[file] = text_of(names[file]);
        return files;
    };
    // Two calls cover the three files, as the main save writes input.cfg too.
    const auto save_all = [] {
        settings_save_main_file();
        settings_save_game_file();
    };
    set_rom_path("/games/Mario.nes");
    settings_load_all();
    // The game file is saved by hand, so that all three files exist before the old texts are
    // taken.
    settings_save_game_file();
    const auto old = texts();
    // One kill below comes 10 bytes past the old main file's size. It has to strike within
    // input.cfg, which must therefore be longer than that.
    ASSERT_GT(old[1].size(), old[0].size() + 10);
    video_settings.palette = PALETTE_GREEN;
    port1.keyboard_codes[PAD_A] = 'K';
    state_slots.current_slot = 3;

    CaptureStderr();
    // The 0 only says that the saves returned; that they changed nothing shows in the texts
    // compared below.
    EXPECT_EQ(save_as_stranger([&save_all] {
                  save_all();
                  return 0;
              }),
              0);
    EXPECT_EQ(GetCapturedStderr(), "ERROR: File not found : Tovak.cfg");
    EXPECT_EQ(texts(), old);

    save_all();
    // What a finished save leaves, for the files that a killed one had already replaced.
    const auto saved = texts();
    // The save, the size at which it is killed, and which files it had replaced by then.
    const std::tuple<void (*)(), size_t, std::array<bool, 3>> kills[] = {
        {settings_save_main_file, 1, {}},
        {settings_save_main_file, old[0].size() - 1, {}},
        {settings_save_main_file, old[0].size() + 10, {true, false, false}},
        {settings_save_game_file, old[2].size() / 2, {}},
    };
    // A kill at 1 byte, or one short of the old size, stops the main file before it is complete,
    // so nothing is replaced. With 10 bytes to spare the new main file fits, as green is one byte
    // longer than ntsc, and the kill strikes in input.cfg: only the first file is new.
    for (const auto& [save, room, replaced] : kills) {
        // All three go back to the old texts, as the save before may have replaced some.
        for (size_t file = 0; file < names.size(); ++file) write_text(names[file], old[file]);
        // Makes sure that the save really was cut short; one that ran to its end would prove
        // nothing here.
        EXPECT_TRUE(killed_at_size(room, save)) << room;
        const auto now = texts();
        for (size_t file = 0; file < names.size(); ++file) {
            EXPECT_EQ(now[file], replaced[file] ? saved[file] : old[file]) << names[file] << " at " << room;
        }
    }
    // A later save must work in spite of temporary files a killed one left, and leave none itself.
    save_all();
    EXPECT_EQ(texts(), saved);
    for (const std::string& name : names) EXPECT_FALSE(fs::exists(in_folder(name + ".tmp"))) << name;
}

// A file that is there but cannot be read is not written over with the defaults.
TEST_F(SettingsTest, UnreadableFilesAreLeftAlone) {
    if (!is_superuser()) GTEST_SKIP() << "only the superuser can save as another user";
    write_text("Tovak.cfg", "palette = green\r\n");
    write_text("input.cfg", "controller 2 = zapper\r\n");
    for (const char* name : {"Tovak.cfg", "input.cfg"}) {
        // Only the owner may read the files, so the other user's load finds them but cannot open
        // them.
        fs::permissions(in_folder(name), fs::perms::owner_read | fs::perms::owner_write);
    }
    // The folder is open to everyone, so a load that tried to write the defaults would succeed and
    // be noticed.
    fs::permissions(base_folder, fs::perms::all);
    EXPECT_EQ(save_as_stranger([] {
                  settings_load_all();
                  // The settings are checked inside the callable, and its return value carries the
                  // verdict out. Green or a Zapper here would mean that the files had been read
                  // after all.
                  return video_settings.palette == PALETTE_NTSC && port2.device == PORT_DISABLED ? 0 : 1;
              }),
              0);
    EXPECT_EQ(text_of("Tovak.cfg"), "palette = green\r\n");
    EXPECT_EQ(text_of("input.cfg"), "controller 2 = zapper\r\n");
}

TEST_F(SettingsTest, WithoutABaseFolderTheDefaultsStand) {
    write_text("Tovak.cfg", "palette = green\n");
    // The parent is an ordinary file, so making the folder fails for any user, the superuser
    // included.
    base_folder = in_folder("Tovak.cfg") + "/Tovak";  // under a file: cannot be made
    // Neither the default nor the green in the file, so the NTSC palette below shows that the load
    // set the defaults.
    video_settings.palette = PALETTE_MONO;
    settings_load_all();
    EXPECT_EQ(video_settings.palette, PALETTE_NTSC);
    EXPECT_FALSE(fs::exists(base_folder));
}

TEST_F(SettingsTest, GameFileIsNamedAfterTheCartridge) {
    // Only the last extension goes, so Mario.v1.NES keeps its .v1, and the dot in the folder
    // games.d does not cut the path short.
    const std::pair<const char*, const char*> cases[] = {
        {"/games/Mario.nes", "Mario.pgs"},
        {"/games.d/Mario", "Mario.pgs"},
        {"/games/Mario.v1.NES", "Mario.v1.pgs"},
    };
    for (const auto& [rom, file] : cases) {
        set_rom_path(rom);
        state_slots.current_slot = 4;
        video_settings.overscan = OVERSCAN_ON;
        settings_save_game_file();
        EXPECT_EQ(text_of(std::string("pgs/") + file),
                  with_crlf("# possible values: 0, 1, 2, 3, 4, 5\nlast save slot = 4\n\n"
                            "# possible values: on, off, default\noverscan = on\n\n"))
            << rom;
        // Zeroed so that the 4 expected below has to come from the file.
        state_slots.current_slot = 0;
        settings_load_game_file();
        EXPECT_EQ(state_slots.current_slot, 4U) << rom;
        EXPECT_EQ(video_settings.overscan, OVERSCAN_ON) << rom;
    }
}

TEST_F(SettingsTest, GameFileReading) {
    set_rom_path("/games/Mario.nes");
    // No save has run in this test, so the folder is made by hand before the file is written.
    fs::create_directory(in_folder("pgs"));
    write_text("pgs/Mario.pgs", "last save slot = 6\r\noverscan = off\r\n");
    state_slots.current_slot = 2;
    settings_load_game_file();
    // Slot 6 is past the last choice, 5, so the slot stays at 2, while the overscan line after it
    // is still read.
    EXPECT_EQ(state_slots.current_slot, 2U);
    EXPECT_EQ(video_settings.overscan, OVERSCAN_OFF);

    // Another game without a file, and no game at all, get the default overscan.
    for (const char* rom : {"/games/Zelda.nes", ""}) {
        set_rom_path(rom);
        settings_load_game_file();
        // Overscan belongs to the game and falls back to its default, but the slot in use is kept.
        EXPECT_EQ(video_settings.overscan, OVERSCAN_DEFAULT) << rom;
        EXPECT_EQ(state_slots.current_slot, 2U) << rom;
    }
    // The ROM path is empty by now, so this save has no game to name a file after.
    settings_save_game_file();
    EXPECT_EQ(fs::directory_iterator(in_folder("pgs"))->path().filename(), "Mario.pgs");
}

}  // namespace
