#pragma once

// A desktop of the test's own: a virtual X display with a window manager, a home folder, and the program
// started in it, driven through the keyboard and the mouse as a user would and watched through its
// window titles, its files and the pictures on the screen. Every wait is for a condition, with a limit.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/program.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What a command printed and how it ended.
struct CommandResult {
    int status;  // the exit status, or 128 + the signal
    std::string output;
};

// A picture taken from the screen, 8-bit RGB.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    struct Colour {
        int red, green, blue;
    };
    [[nodiscard]] Colour at(int x, int y) const;
    // The share of pixels, 0 to 1, that differ from `other` by more than a little in some channel.
    [[nodiscard]] double difference(const Picture& other) const;
    // The number of distinct colours, up to `limit`.
    [[nodiscard]] int colours(int limit = 1000) const;
};

// The centre of the pixels that pass `test`, or nothing when none does.
struct Spot {
    double x, y;
    int pixels;
};
[[nodiscard]] std::optional<Spot> find_spot(const Picture& picture,
                                            const std::function<bool(Picture::Colour)>& test);

// When the window manager comes, as the program sees it: before it, as on a desktop that is up already;
// together with it, as a session starts both, here held half-way through its start until the program has
// asked for its window; or once the program's window is on the screen.
enum class WindowManagerStart { BEFORE, TOGETHER, AFTER };

class Desktop {
public:
    explicit Desktop(WindowManagerStart window_manager = WindowManagerStart::BEFORE);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // --- The program ---------------------------------------------------------------------------------
    void start(const std::vector<std::string>& arguments = {}) { start(driven_program(), arguments); }
    // Starts another program than the test's own, with the same home and settings.
    void start(const DrivenProgram& program, const std::vector<std::string>& arguments);
    // Whether the picture of the program started last can be seen: not when it draws with OpenGL where
    // that stays black.
    [[nodiscard]] bool shows_picture() const { return shows_picture_; }
    // Waits for it to end by itself and gives its exit status.
    [[nodiscard]] int wait_for_exit(std::chrono::milliseconds limit = 20s);
    [[nodiscard]] bool running();
    // The main frame, once it is shown, found again when the toolkit has made it anew; its title.
    [[nodiscard]] const std::string& main_window() const;
    [[nodiscard]] std::string title(const std::string& window) const;
    [[nodiscard]] std::string main_title() const { return title(main_window()); }
    void wait_for_title(const std::string& part, std::chrono::milliseconds limit = 15s) const;
    // A visible window of the program's whose title matches `pattern` (an extended regular expression).
    [[nodiscard]] std::optional<std::string> find_window(const std::string& pattern) const;
    std::string wait_for_window(const std::string& pattern, std::chrono::milliseconds limit = 15s) const;
    // A visible window other than the main frame: a dialog or a box the program has just opened.
    std::string wait_for_other_window(std::chrono::milliseconds limit = 15s) const;
    [[nodiscard]] bool visible(const std::string& window) const;
    // Whether the keyboard's input goes to `window` itself.
    [[nodiscard]] bool has_focus(const std::string& window) const;
    void wait_until_closed(const std::string& window, std::chrono::milliseconds limit = 15s) const;
    void wait_for_window_gone(const std::string& pattern, std::chrono::milliseconds limit = 15s) const;
    // Whether a window manager has taken `window` in hand.
    [[nodiscard]] bool managed(const std::string& window) const;

    // --- Places --------------------------------------------------------------------------------------
    [[nodiscard]] const fs::path& home() const { return home_; }
    [[nodiscard]] const fs::path& settings_folder() const { return settings_folder_; }
    [[nodiscard]] const fs::path& work_folder() const { return work_; }
    [[nodiscard]] std::string program_path(const fs::path& path) const;

    // --- The user's hands ----------------------------------------------------------------------------
    // Key names as xdotool knows them: "F1", "ctrl+o", "Right".
    void key(const std::string& keys) const;
    void key_down(const std::string& keys) const;
    void key_up(const std::string& keys) const;
    void type(const std::string& text) const;
    // Clicks at a point of the screen.
    void click(int x, int y) const;
    void mouse_move(int x, int y) const;
    // Turns the wheel at a point of the screen, `notches` towards the user (down), or away when negative.
    void scroll(int x, int y, int notches) const;
    void focus(const std::string& window) const;

    // --- What the user sees --------------------------------------------------------------------------
    [[nodiscard]] Area screen() const;
    [[nodiscard]] Area window_area(const std::string& window) const;
    [[nodiscard]] Area video_area() const;
    [[nodiscard]] Picture take(Area area) const;
    [[nodiscard]] Picture video() const { return take(video_area()); }
    // Keeps a picture of the whole screen for a person to look at, when TOVAK_DESKTOP_PICTURES names a
    // folder.
    void keep_picture(const std::string& name) const;

    // Runs a command on this display.
    CommandResult run(const std::vector<std::string>& arguments) const;

private:
    void start_display();
    // A held window manager stops as it reads its menu, once it has taken the screen, until let go.
    void start_window_manager(bool held);
    void let_window_manager_go();

    WindowManagerStart window_manager_start_;
    bool window_manager_held_ = false;

    const DrivenProgram* program_ = &driven_program();
    bool shows_picture_ = true;
    fs::path work_;
    fs::path home_;
    fs::path settings_folder_;
    std::string display_;
    pid_t display_pid_ = 0;
    pid_t window_manager_pid_ = 0;
    pid_t program_pid_ = 0;
    std::optional<int> program_status_;
    mutable std::string main_window_;
    mutable int kept_pictures_ = 0;
};

// Polls `condition` until it holds, failing the test with `what` when `limit` passes first.
void wait_until(const std::string& what, const std::function<bool()>& condition,
                std::chrono::milliseconds limit = 15s);
// The same, for a value that must settle: returns it once `condition` accepts it.
template <typename T>
T wait_for(const std::string& what, const std::function<std::optional<T>()>& value,
           std::chrono::milliseconds limit = 15s) {
    std::optional<T> found;
    wait_until(
        what, [&] { return (found = value()).has_value(); }, limit);
    return *found;
}

[[nodiscard]] std::vector<uint8_t> read_file(const fs::path& path);
void write_file(const fs::path& path, const std::vector<uint8_t>& bytes);
void write_text(const fs::path& path, const std::string& text);
[[nodiscard]] std::string read_text(const fs::path& path);
