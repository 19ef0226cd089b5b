// The parts of the Linux desktop that need no display: key codes, joysticks, processor pinning and the
// documents folder.

#include <fcntl.h>
#include <linux/joystick.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/desktop.h"

namespace {

// One key press as Qt reports it, with the virtual key it must become. An expected value of 0
// means that the key has no virtual key.
struct KeyCase {
    const char* what;
    int qt_key;
    bool keypad;
    uint32_t scan_code;  // X key code
    uint16_t expected;
};

// Letters follow the Qt key, so A stays A on whatever key the layout puts it. Digits and
// punctuation follow the X key code, because Shift or another layout changes the Qt key: key code
// 10 gives '1' whether Qt says Exclam or Ampersand. The keypad flag separates 0x61 from the '1' of
// the main row, but a keypad 7 that arrives as Home is plain Home.
TEST(LinuxKeys, QtKeysBecomeTheVirtualKeysOfAUsKeyboard) {
    const KeyCase cases[] = {
        {"left Shift", Qt::Key_Shift, false, 50, 0x10},
        {"right Shift", Qt::Key_Shift, false, 62, 0x10},
        {"left Ctrl", Qt::Key_Control, false, 37, 0x11},
        {"right Ctrl", Qt::Key_Control, false, 105, 0x11},
        {"a letter", Qt::Key_A, false, 38, 'A'},
        {"a letter moved by the layout", Qt::Key_A, false, 24, 'A'},
        {"Shift and 1", Qt::Key_Exclam, false, 10, '1'},
        {"the 1 key of a layout that types '&' on it", Qt::Key_Ampersand, false, 10, '1'},
        {"Shift and 8", Qt::Key_Asterisk, false, 17, '8'},
        {"comma", Qt::Key_Comma, false, 59, 0xBC},
        {"Shift and comma", Qt::Key_Less, false, 59, 0xBC},
        {"keypad 1", Qt::Key_1, true, 87, 0x61},
        {"keypad *", Qt::Key_Asterisk, true, 63, 0x6A},
        {"keypad 7 without Num Lock", Qt::Key_Home, true, 79, 0x24},
        {"keypad Enter", Qt::Key_Enter, true, 104, 0x0D},
        {"Enter", Qt::Key_Return, false, 36, 0x0D},
        {"Tab", Qt::Key_Tab, false, 23, 0x09},
        {"Shift and Tab", Qt::Key_Backtab, false, 23, 0x09},
        {"F5", Qt::Key_F5, false, 71, 0x74},
        {"F12", Qt::Key_F12, false, 96, 0x7B},
        {"Esc", Qt::Key_Escape, false, 9, 0x1B},
        {"Left", Qt::Key_Left, false, 113, 0x25},
        {"a key no US keyboard has", Qt::Key_Eacute, false, 0, 0},
    };
    for (const KeyCase& key : cases) {
        EXPECT_EQ(virtual_key(key.qt_key, key.keypad, key.scan_code), key.expected) << key.what;
    }
}

constexpr bool PRESS = true, RELEASE = false;

// The arguments of key_event are press or release, Qt key, modifiers, X key code, whether it is an
// automatic repeat, and the dialog that had the key. The result is empty when there is nothing to
// pass on, hence the assertions before each is looked into.
TEST(LinuxKeys, KeysPressedWithAltAreSystemKeysButTheirReleasesReachThePorts) {
    const auto alt_enter = key_event(PRESS, Qt::Key_Return, Qt::AltModifier, 36, false, 0);
    ASSERT_TRUE(alt_enter);
    EXPECT_EQ(alt_enter->kind, DESK_SYSTEM_KEY);
    EXPECT_EQ(alt_enter->code, 0x0D);
    EXPECT_EQ(alt_enter->modifiers, DESK_ALT);

    // Alt is still held here, yet the release is an ordinary DESK_KEY_UP.
    const auto released = key_event(RELEASE, Qt::Key_S, Qt::AltModifier, 39, false, 0);
    ASSERT_TRUE(released);
    EXPECT_EQ(released->kind, DESK_KEY_UP);
    EXPECT_EQ(released->code, 'S');

    const auto ctrl_o = key_event(PRESS, Qt::Key_O, Qt::ControlModifier, 32, false, 3);
    ASSERT_TRUE(ctrl_o);
    EXPECT_EQ(ctrl_o->kind, DESK_KEY_DOWN);
    EXPECT_EQ(ctrl_o->modifiers, DESK_CTRL);
    EXPECT_EQ(ctrl_o->dialog, 3);
}

// X repeats a held key as a release and a press; Windows, whose codes we speak, as presses alone.
TEST(LinuxKeys, AHeldKeyRepeatsItsPressesOnly) {
    // The release half of a repeat is dropped, so a held key reads as press, press, press and then
    // the one real release.
    EXPECT_FALSE(key_event(RELEASE, Qt::Key_X, Qt::NoModifier, 53, true, 0));
    const auto again = key_event(PRESS, Qt::Key_X, Qt::NoModifier, 53, true, 0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->kind, DESK_KEY_DOWN);
    EXPECT_EQ(again->code, 'X');
}

// Readings run from 0 to 0xFFFF with the centre at 0x7FFF. Outside the dead zone they are close to
// value + 32767: 8000 gives 40767 and -8000 gives 24767. The ends are held to the range: 32767
// reads 0xFFFF, and -32768, whose sum would be -1, reads 0.
TEST(LinuxJoysticks, AxesReadAsTheWindowsInterfaceReadsThem) {
    const std::pair<int16_t, uint32_t> cases[] = {
        {0, 0x7FFF},     {7999, 0x7FFF}, {-7999, 0x7FFF},  // the dead zone reads as the centre
        {8000, 40767},   {-8000, 24767},                   // just outside it, in the high and low halves
        {32767, 0xFFFF}, {-32767, 0},    {-32768, 0},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(joystick_axis_reading(value), expected) << value;
    }
}

// A joystick device that the test plays: a pipe that the test writes the driver's events into, and
// closes to unplug it.
class LinuxJoystickDevice : public testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test programs that run at the same time out of each other's
        // folders. Anything left by an earlier process of the same number is removed first.
        folder = std::filesystem::temp_directory_path() / ("tovak-joysticks-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        saved_folder = joystick_folder;
        joystick_folder = folder.string();
    }
    void TearDown() override {
        // The device is unplugged and read once more while joystick_folder still points here, so
        // that it is dropped before the next test looks in another folder.
        unplug();
        EXPECT_FALSE(desk_read_joystick(0));  // which lets go of the device
        joystick_folder = saved_folder;
        std::filesystem::remove_all(folder);
    }
    void plug_in() {
        const std::string device = (folder / "js0").string();
        // The pipe's file outlives an unplugging, so a second call opens the same one again.
        if (!std::filesystem::exists(device)) {
            ASSERT_EQ(mkfifo(device.c_str(), 0600), 0);
        }
        // Read and write: the pipe stays open until the test closes it, whoever reads it.
        driver = open(device.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(driver, 0);
    }
    // Closing the test's end leaves the pipe without a writer, and its reader meets the end of the
    // file where a real device would report an error. Setting driver to -1 makes a second call
    // harmless, which TearDown relies on.
    void unplug() {
        if (driver >= 0) close(driver);
        driver = -1;
    }
    void send(uint8_t type, uint8_t number, int16_t value) {
        const js_event event{.time = 0, .value = value, .type = type, .number = number};
        // An event is eight bytes, far below the size up to which a pipe takes a write whole, so
        // the reader does not see half of one.
        ASSERT_EQ(write(driver, &event, sizeof event), static_cast<ssize_t>(sizeof event));
    }

    std::filesystem::path folder;
    std::string saved_folder;
    int driver = -1;
};

// Goes through the life of one joystick: missing, plugged in, changing, unplugged and plugged in
// again. The order matters, as desk_read_joystick keeps the device and its state from one call to
// the next.
TEST_F(LinuxJoystickDevice, ReportsItsStateStopsAnsweringWhenUnpluggedAndIsFoundAgain) {
    EXPECT_FALSE(desk_read_joystick(0)) << "no device";
    EXPECT_FALSE(desk_read_joystick(16)) << "beyond the sixteen joysticks";

    plug_in();
    // The driver first tells the state of every control.
    send(JS_EVENT_INIT | JS_EVENT_AXIS, 0, -32767);
    send(JS_EVENT_INIT | JS_EVENT_AXIS, 1, 0);
    send(JS_EVENT_INIT | JS_EVENT_BUTTON, 3, 1);
    auto reading = desk_read_joystick(0);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->axes[0], 0U);
    // No event was sent for axes 2 to 5, and axis 1 was sent as 0; both must read as the centre.
    for (unsigned axis = 1; axis < 6; ++axis) EXPECT_EQ(reading->axes[axis], 0x7FFFU) << axis;
    EXPECT_EQ(reading->buttons, 1U << 3);

    // One read has to take in all four waiting events. The value 100 is inside the dead zone and
    // brings axis 0 back to 0x7FFF, while button 3 goes up and button 31 down, leaving a single
    // bit.
    send(JS_EVENT_AXIS, 0, 100);
    send(JS_EVENT_BUTTON, 3, 0);
    send(JS_EVENT_BUTTON, 31, 1);
    send(JS_EVENT_AXIS, 5, 32767);
    reading = desk_read_joystick(0);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->axes[0], 0x7FFFU);
    EXPECT_EQ(reading->axes[5], 0xFFFFU);
    EXPECT_EQ(reading->buttons, 1U << 31);
    EXPECT_TRUE(desk_read_joystick(0)) << "nothing new is no failure";

    unplug();
    // The pipe's file is still in the folder, so the second call must also find nothing, although
    // something named js0 exists.
    EXPECT_FALSE(desk_read_joystick(0));
    EXPECT_FALSE(desk_read_joystick(0));

    plug_in();
    // Axis 0 is deliberately not reported again, so that a value kept from before the unplugging
    // would show.
    send(JS_EVENT_INIT | JS_EVENT_BUTTON, 0, 1);
    reading = desk_read_joystick(0);
    ASSERT_TRUE(reading) << "plugged in again";
    EXPECT_EQ(reading->buttons, 1U);
    EXPECT_EQ(reading->axes[0], 0x7FFFU) << "nothing is left of the device that went";
}

// A thread started after the pin inherits it; the pump's look at the threads gives it every processor back.
TEST(LinuxPinning, PinsTheCallingThreadAloneAndFreesTheThreadsStartedAfterIt) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    // Takes the first processor this process may use, since a restricted process may not have
    // processor 0.
    unsigned first = 0;
    while (!CPU_ISSET(first, &before)) ++first;

    desk_pin_thread(first);
    std::promise<void> asked;
    std::promise<cpu_set_t> answered;
    // The thread starts while its parent is pinned and so inherits the single processor. It waits
    // on the promise before it reads its own mask; without that wait it could look before
    // free_other_threads had run.
    std::thread later([&] {
        asked.get_future().wait();
        cpu_set_t mine;
        sched_getaffinity(0, sizeof mine, &mine);
        answered.set_value(mine);
    });
    free_other_threads();
    asked.set_value();
    const cpu_set_t later_mask = answered.get_future().get();
    later.join();

    // The calling thread's mask is read after the others were freed, which shows that its own pin
    // was left alone. The old mask is put back before the checks so that later tests are not
    // confined to one processor.
    cpu_set_t pinned;
    ASSERT_EQ(sched_getaffinity(0, sizeof pinned, &pinned), 0);
    sched_setaffinity(0, sizeof before, &before);
    EXPECT_EQ(CPU_COUNT(&pinned), 1);
    EXPECT_TRUE(CPU_ISSET(first, &pinned));
    EXPECT_TRUE(CPU_EQUAL(&later_mask, &before)) << CPU_COUNT(&later_mask) << " of " << CPU_COUNT(&before);
}

// Each case runs in a home folder of its own, with the environment put back afterwards.
class LinuxDocumentsFolder : public testing::Test {
protected:
    void SetUp() override {
        home = std::filesystem::temp_directory_path() / ("tovak-home-" + std::to_string(getpid()));
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home / ".config");
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) {
            const char* value = std::getenv(name);
            // An unset variable is stored as nullopt and not as an empty string, so TearDown can
            // remove it again and not leave it set to nothing.
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("HOME", home.c_str(), 1);
        // Without these two lines the documents folder of whoever runs the tests could decide the
        // result.
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DOCUMENTS_DIR");
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        std::filesystem::remove_all(home);
    }
    void write_user_dirs(const std::filesystem::path& folder, const std::string& text) {
        std::filesystem::create_directories(folder);
        // Opening the file this way replaces its former text, and the temporary stream closes at
        // the end of the statement, so the text is on disk before the next lookup.
        std::ofstream(folder / "user-dirs.dirs") << text;
    }

    std::filesystem::path home;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// The steps build on one another: folders made early stay, and the configuration file is rewritten
// between lookups. A folder that is named but does not exist counts as none, and the answer is
// then the home folder.
TEST_F(LinuxDocumentsFolder, IsTheUsersDocumentsFolderWhereItExistsElseHome) {
    EXPECT_EQ(desk_documents_folder(), home.string()) << "no user-dirs file";

    write_user_dirs(home / ".config",
                    "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(desk_documents_folder(), home.string()) << "the folder it names is missing";
    std::filesystem::create_directory(home / "Dokumente");
    EXPECT_EQ(desk_documents_folder(), (home / "Dokumente").string());

    // The trailing slash and the carriage return must both be gone from the answer, or it would
    // not equal the plain path.
    write_user_dirs(home / ".config", "XDG_DOCUMENTS_DIR=\"" + (home / "papers").string() + "/\"\r\n");
    std::filesystem::create_directory(home / "papers");
    EXPECT_EQ(desk_documents_folder(), (home / "papers").string()) << "an absolute path, a CRLF line";

    write_user_dirs(home / "elsewhere", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    setenv("XDG_CONFIG_HOME", (home / "elsewhere").c_str(), 1);
    // The file in .config now names no documents folder, so the right answer can come just from
    // the one in the folder that XDG_CONFIG_HOME names.
    write_user_dirs(home / ".config", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
    EXPECT_EQ(desk_documents_folder(), (home / "Dokumente").string()) << "the configuration folder moved";

    // The lookup is back at .config, whose file has no documents entry, and so falls to the
    // environment variable.
    unsetenv("XDG_CONFIG_HOME");
    setenv("XDG_DOCUMENTS_DIR", (home / "papers").c_str(), 1);
    EXPECT_EQ(desk_documents_folder(), (home / "papers").string()) << "the file names no documents folder";
}

// The command line is looked over before any window is made: help and a mistaken option need no display,
// whether there is none or it cannot be reached; anything else says what is missing. Qt's own options
// are Qt's.
TEST(LinuxStartUp, ReadsTheCommandLineBeforeTheDisplay) {
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("tovak-start-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    // A display nothing serves.
    int unserved = 99;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(unserved))) ++unserved;
    const std::string unreachable = "DISPLAY=:" + std::to_string(unserved);
    // Runs the program through the shell and returns its exit status with everything it printed,
    // errors included. The status is -1 if it could not be run or did not exit normally. DISPLAY
    // is removed first and comes back just when the caller passes an assignment. The arguments go
    // through the shell as they stand, which is why '-?' carries its own quotes.
    const auto run = [&](const std::string& display, const std::string& arguments) {
        const std::string command = "env -u DISPLAY -u QT_QPA_PLATFORM -u XDG_CONFIG_HOME " + display
                                    + " HOME='" + home.string() + "' '" TOVAK_PROGRAM "' " + arguments
                                    + " 2>&1 </dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        if (pipe == nullptr) return std::pair{-1, output};
        char buffer[256];
        // Reads to the end before pclose, so the program cannot be held up by a full pipe while
        // the test waits for it to finish.
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
        const int status = pclose(pipe);
        return std::pair{WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    };
    struct Case {
        const char* arguments;
        int status;
        const char* said;
    };
    // The text need only occur somewhere in the output. Status 0 goes with help, including the
    // abbreviation --he and help that follows other options; a mistaken option and a window that
    // cannot be opened both give 1, so there the text tells them apart.
    const Case cases[] = {
        {"-h", 0, "Usage tovak"},
        {"'-?'", 0, "Usage tovak"},
        {"--he", 0, "Usage tovak"},
        {"-s 2 --help", 0, "Usage tovak"},
        {"-display :1 --help", 0, "Usage tovak"},
        {"--bogus", 1, "unknown option '--bogus'\nUsage tovak"},
        {"game.nes --size", 1, "option '--size' needs a value\nUsage tovak"},
        {"", 1, "the window cannot be opened"},
        {"-- -h", 1, "the window cannot be opened"},  // after "--", a cartridge's name
        {"-nograb", 1, "the window cannot be opened"},
    };
    // Each command line is tried with no DISPLAY and with one that nothing serves, and must give
    // the same status and message in both.
    for (const std::string& display : {std::string(), unreachable}) {
        for (const Case& c : cases) {
            const auto [status, output] = run(display, c.arguments);
            EXPECT_EQ(status, c.status) << display << " " << c.arguments << "\n" << output;
            EXPECT_NE(output.find(c.said), std::string::npos) << display << " " << c.arguments << "\n"
                                                              << output;
        }
    }
    // Help writes nothing: the settings are not even read.
    EXPECT_FALSE(std::filesystem::exists(home / "Tovak")) << "no documents folder: the home itself";
    std::filesystem::remove_all(home);
}

}  // namespace
