/*
 * Runs a graphical program on a virtual X display of its own, and drives and watches it through
 * command-line tools. Construction makes a temporary folder, starts Xvfb, learns its display
 * number and, unless the window manager is to come last, starts openbox; start() then launches the
 * program and waits for its main window. Keystrokes, clicks and questions about windows go through
 * run(), which starts a command with spawn() and collects its standard output. wait_until()
 * repeats such a question until it holds, or fails the test. The destructor keeps the evidence of
 * a failure first, then stops the program, and the display last.
 */
#include "desktop/desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

constexpr auto POLL_INTERVAL = 40ms;
constexpr std::string_view SCREEN_SIZE = "1280x1024x24";
// The number is used twice and must agree: Xvfb is told it through -displayfd, and spawn() puts
// `pass_fd` there.
constexpr int DISPLAY_FD = 3;
// A regular expression for xdotool's search, so the bracket is escaped.
constexpr std::string_view MAIN_TITLE = "^Tovak \\(";

using Clock = std::chrono::steady_clock;

// The result points into `texts`, which must outlive it unchanged. The null at the end is how the
// exec call finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Starts `arguments` with exactly `environment`; its output goes to `log` (or nowhere), and `pass_fd`,
// when not negative, becomes its descriptor 3.
pid_t spawn(std::vector<std::string> arguments, std::vector<std::string> environment, const fs::path& log,
            int pass_fd = -1, int output_fd = -1) {
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    const pid_t pid = fork();
    // A failed fork also returns here, with -1, which stop() ignores as it does 0.
    if (pid != 0) {
        // Set on both sides, so that the group exists before either goes on.
        if (pid > 0) setpgid(pid, pid);
        return pid;
    }
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    const int log_fd = log.empty() ? null_fd : open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // `output_fd` takes only the standard output. Errors still go to the log, so they never mix
    // with what run() reads.
    dup2(output_fd >= 0 ? output_fd : log_fd, STDOUT_FILENO);
    dup2(log_fd, STDERR_FILENO);
    // Comes after the output is in place, because dup2 closes whatever already holds descriptor 3,
    // and that may be the log or the null device.
    if (pass_fd >= 0) dup2(pass_fd, DISPLAY_FD);
    // A process group of its own, so that stopping it stops what it started.
    setpgid(0, 0);
    // execvpe looks the command up in the PATH of the calling process, not in the environment it
    // hands over, so the child takes on the given PATH first. The 5 skips "PATH=".
    for (const std::string& entry : environment) {
        if (entry.starts_with("PATH=")) setenv("PATH", entry.c_str() + 5, 1);
    }
    execvpe(argv[0], argv.data(), envp.data());
    // Reached only when the command could not be started; 127 is what a shell reports for that.
    // _exit leaves alone the exit handlers and unwritten buffers copied from the test process.
    _exit(127);
}

// An exit with 3 gives 3, and an end by SIGKILL, signal 9, gives 128 + 9 = 137.
int decode_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Ends the whole process group that spawn() made: SIGTERM first, then SIGKILL after three seconds.
// The guard matters, as kill with -0 would signal the test's own group. Setting `pid` to 0 makes a
// second call do nothing.
void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(-pid, SIGTERM);
    const auto deadline = Clock::now() + 3s;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    pid = 0;
}

std::string test_name() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return "desktop";
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // A parameterised test has slashes in its name, which would read as folders in the file name
    // that keep_picture() builds.
    std::ranges::replace(name, '/', '_');
    return name;
}

// Takes the first occurrence, matching case, so "Width: " does not stop at xwininfo's "Border
// width: ". From "Width: 1280" it gives 1280, and without the label -1.
int number_after(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    if (at == std::string::npos) return -1;
    return std::atoi(text.c_str() + at + label.size());
}

// A picture of a few colours, or of one that no empty window has: a cartridge's backdrop.
bool looks_drawn(const Picture& picture) {
    if (picture.rgb.empty()) return false;
    // Counting may stop at 8, since more than 4 already decides. Two to four colours count as not
    // drawn. A single colour passes when its channels lie far apart: (200, 0, 0) spreads by 200
    // and passes, a grey spreads by 0 and does not.
    const int colours = picture.colours(8);
    if (colours > 4) return true;
    const Picture::Colour c = picture.at(0, 0);
    constexpr int SATURATED = 60;
    return colours == 1
           && std::max({c.red, c.green, c.blue}) - std::min({c.red, c.green, c.blue}) > SATURATED;
}

}  // namespace

// Each test executable names the program it drives.
const DrivenProgram& driven_program() { return TOVAK_DRIVEN_PROGRAM(); }

// --- Pictures ------------------------------------------------------------------------------------------

Picture::Colour Picture::at(int x, int y) const {
    // Rows follow each other without padding, three bytes to a pixel: (2, 1) in a picture 10 wide
    // starts at (10 + 2) * 3 = 36. Nothing checks the range, so the caller must stay inside the
    // picture.
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

double Picture::difference(const Picture& other) const {
    // Pictures of different sizes count as wholly different; past this line both have equally many
    // bytes.
    if (width != other.width || height != other.height) return 1;
    constexpr int NOISE = 24;
    size_t differing = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        for (size_t c = 0; c < 3; ++c) {
            // The bytes are widened to int before the subtraction, so it may go below zero. A
            // channel going from 100 to 124 is still noise, to 125 is not. The break counts a
            // pixel once however many channels differ.
            if (std::abs(rgb[i + c] - other.rgb[i + c]) > NOISE) {
                ++differing;
                break;
            }
        }
    }
    return rgb.empty() ? 0 : static_cast<double>(differing) / static_cast<double>(rgb.size() / 3);
}

// Stops as soon as `limit` colours are found, so a result equal to `limit` means at least that
// many.
int Picture::colours(int limit) const {
    std::set<uint32_t> seen;
    for (size_t i = 0; i < rgb.size() && static_cast<int>(seen.size()) < limit; i += 3)
        seen.insert(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return static_cast<int>(seen.size());
}

// Averages the positions of all passing pixels: (10, 4) and (12, 4) give the centre (11, 4) with 2
// pixels. Two separate patches give one point between them.
std::optional<Spot> find_spot(const Picture& picture, const std::function<bool(Picture::Colour)>& test) {
    double sum_x = 0, sum_y = 0;
    int count = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (!test(picture.at(x, y))) continue;
            sum_x += x;
            sum_y += y;
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    return Spot{sum_x / count, sum_y / count, count};
}

// --- Waiting -------------------------------------------------------------------------------------------

void wait_until(const std::string& what, const std::function<bool()>& condition,
                std::chrono::milliseconds limit) {
    // The condition is tried at least once, even with a limit of zero. The limit is looked at only
    // between tries, so a condition that runs slow commands can overstay it.
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline) {
            // Recorded before the throw, so that the desktop sees the failure as it is taken down.
            const std::string message =
                "Gave up waiting for " + what + " after " + std::to_string(limit.count()) + " ms";
            ADD_FAILURE() << message;
            throw std::runtime_error(message);
        }
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
}

// --- Files ---------------------------------------------------------------------------------------------

std::vector<uint8_t> read_file(const fs::path& path) {
    // A file that cannot be opened reads as empty, which lets a wait poll for the contents of a
    // file that is yet to be written.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_text(const fs::path& path, const std::string& text) {
    write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string read_text(const fs::path& path) {
    const std::vector<uint8_t> bytes = read_file(path);
    return {bytes.begin(), bytes.end()};
}

// --- The desktop ---------------------------------------------------------------------------------------

Desktop::Desktop(WindowManagerStart window_manager) : window_manager_start_(window_manager) {
    // mkdtemp writes the chosen name over the X's in place, so this has to be a string of our own
    // that can be changed.
    std::string folder = (fs::temp_directory_path() / "tovak-desktop-XXXXXX").string();
    if (!mkdtemp(folder.data())) throw std::runtime_error("no temporary folder");
    work_ = folder;
    home_ = work_ / "home";
    fs::create_directories(home_);
    fs::create_directories(work_ / "runtime");
    // The program gets this folder as XDG_RUNTIME_DIR, which the XDG rules want open to its owner
    // alone.
    fs::permissions(work_ / "runtime", fs::perms::owner_all);
    // The destructor does not run for a desktop that fails to come up: take down what did.
    try {
        settings_folder_ = program_->prepare_home(home_);
        start_display();
        // With AFTER, start() brings the window manager up once the program's window is visible.
        if (window_manager != WindowManagerStart::AFTER)
            start_window_manager(window_manager == WindowManagerStart::TOGETHER);
    } catch (...) {
        stop(window_manager_pid_);
        stop(display_pid_);
        std::error_code ignored;
        fs::remove_all(work_, ignored);
        throw;
    }
}

Desktop::~Desktop() {
    // Done before anything is stopped, as the picture needs the display with the program still on
    // it, and the log goes with the folder at the end.
    if (testing::Test::HasFailure()) {
        keep_picture("failure");
        std::cerr << "--- what the program wrote ---\n" << read_text(work_ / "program.log") << "---\n";
    }
    stop(program_pid_);
    // tidy_up() is handed this desktop, so it comes while the display is still there to run
    // commands on.
    program_->tidy_up(*this);
    stop(window_manager_pid_);
    stop(display_pid_);
    std::error_code ignored;
    fs::remove_all(work_, ignored);
}

void Desktop::start_display() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("no pipe");
    // Xvfb picks a free display number itself and writes it to the descriptor it was passed,
    // ending with a newline.
    display_pid_ = spawn({"Xvfb", "-displayfd", std::to_string(DISPLAY_FD), "-screen", "0",
                          std::string(SCREEN_SIZE), "-nolisten", "tcp", "-noreset"},
                         {"PATH=" + std::string(std::getenv("PATH"))}, work_ / "display.log", fds[1]);
    // With our copy of the writing end closed, an Xvfb that dies early shows as the end of the
    // pipe at once, not after the full time allowed.
    close(fds[1]);
    std::string number;
    // The 10 seconds run anew for each character. "9", "9" and a newline make the display ":99".
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    // The log is read into the message now, because the constructor removes the folder while this
    // exception passes through.
    if (number.empty()) throw std::runtime_error("Xvfb did not start: " + read_text(work_ / "display.log"));
    display_ = ":" + number;
}

// openbox reads its menu after it has taken the screen and before it looks at the windows already there.
// Held, the menu is a pipe that nobody writes yet, which it waits on.
void Desktop::start_window_manager(bool held) {
    const fs::path configuration = work_ / "window-manager";
    fs::create_directories(configuration / "openbox");
    if (held && mkfifo((configuration / "openbox/menu.xml").c_str(), 0600) != 0)
        throw std::runtime_error("no pipe for the window manager's menu");
    window_manager_held_ = held;
    window_manager_pid_ = spawn({"openbox", "--sm-disable"},
                                {"PATH=" + std::string(std::getenv("PATH")), "HOME=" + home_.string(),
                                 "DISPLAY=" + display_, "XDG_CONFIG_HOME=" + configuration.string()},
                                work_ / "window-manager.log");
    // A window manager puts this property on the root window when it takes over the screen. That
    // comes before the menu is read, so the wait also ends for a held one.
    wait_until("the window manager", [&] {
        return run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).output.find("window id")
               != std::string::npos;
    });
}

void Desktop::let_window_manager_go() {
    const fs::path menu = work_ / "window-manager/openbox/menu.xml";
    int fd = -1;
    // Opening a named pipe for writing without blocking fails until someone has it open for
    // reading, so success shows that openbox has reached its menu. A blocking open would hang here
    // past the limit.
    wait_until("the window manager to read its menu",
               [&] { return (fd = open(menu.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; });
    constexpr std::string_view EMPTY_MENU =
        "<?xml version=\"1.0\"?><openbox_menu xmlns=\"http://openbox.org/3.4/menu\"></openbox_menu>\n";
    const bool written =
        write(fd, EMPTY_MENU.data(), EMPTY_MENU.size()) == static_cast<ssize_t>(EMPTY_MENU.size());
    // Closing gives openbox the end of its menu file, and it goes on with its start.
    close(fd);
    if (!written) throw std::runtime_error("the window manager's menu was not written");
    window_manager_held_ = false;
}

// Gives the command's standard output and its decoded status; its errors go to /dev/null. A pipe
// that cannot be made gives -1 and no output.
CommandResult Desktop::run(const std::vector<std::string>& arguments) const {
    int fds[2];
    if (pipe(fds) != 0) return {-1, ""};
    pid_t pid =
        spawn(arguments,
              {"PATH=" + std::string(std::getenv("PATH")), "HOME=" + home_.string(), "DISPLAY=" + display_},
              {}, -1, fds[1]);
    // Otherwise the reading below would never see the end of the output, as this process would
    // still hold the pipe open.
    close(fds[1]);
    std::string output;
    char buffer[65536];
    pollfd ready{fds[0], POLLIN, 0};
    int polled = 0;
    // Reads to the end before waiting for the exit, since a command with much to say, such as a
    // screenshot, would block on a full pipe. The 30 seconds limit each silence, not the whole
    // run.
    while ((polled = poll(&ready, 1, 30000)) > 0) {
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        output.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    // A command silent for that long hangs (xdotool's --sync waits for ever): it is stopped, not waited on.
    if (polled == 0) kill(-pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return {decode_status(status), output};
}

void Desktop::start(const DrivenProgram& program, const std::vector<std::string>& arguments) {
    // Programs are told apart by address, and the pointer is kept, so a program must outlive the
    // desktop. The new one has to name the same settings folder, or settings_folder() would no
    // longer hold for both.
    if (&program != program_) {
        program_->tidy_up(*this);
        program_ = &program;
        if (program.prepare_home(home_) != settings_folder_)
            throw std::runtime_error("the programs keep their settings apart");
    }
    const auto renderer = std::ranges::find(arguments, "--rendering");
    // True unless the value after "--rendering" starts with "opengl" and the program cannot show
    // that: "software" gives true. An option that comes last, without a value, counts as none,
    // which also keeps renderer[1] within the list.
    shows_picture_ = program.opengl_visible || renderer == arguments.end() || renderer + 1 == arguments.end()
                     || !renderer[1].starts_with("opengl");
    std::vector<std::string> environment = {"PATH=" + std::string(std::getenv("PATH")),
                                            "HOME=" + home_.string(), "DISPLAY=" + display_,
                                            "XDG_RUNTIME_DIR=" + (work_ / "runtime").string()};
    for (std::string& entry : program.environment(home_)) environment.push_back(std::move(entry));
    // What is left of an earlier run must go: with its status still set, running() would report
    // the new program as ended. That earlier run must have been waited for, as its process id is
    // overwritten below.
    program_status_.reset();
    main_window_.clear();
    write_text(work_ / "program.log", "");
    program_pid_ = spawn(program.command(arguments), environment, work_ / "program.log");
    if (window_manager_held_) {
        // Qt notes the user's time on the frame just before it asks for the frame to be mapped.
        wait_until("the program to ask for its window", [&] {
            // Searches without --onlyvisible, because the frame is not on the screen yet.
            std::istringstream ids(run({"xdotool", "search", "--name", std::string(MAIN_TITLE)}).output);
            for (std::string id; ids >> id;) {
                // xprop prints an equals sign only when the property has a value.
                if (run({"xprop", "-id", id, "_NET_WM_USER_TIME"}).output.find('=') != std::string::npos)
                    return true;
            }
            return false;
        });
        let_window_manager_go();
    }
    main_window_ = wait_for_window(std::string(MAIN_TITLE), 30s);
    // Holds only on the first start with AFTER. Later starts find the window manager already
    // running.
    if (window_manager_pid_ == 0) {
        start_window_manager(false);
        wait_until("the window manager to take the window", [&] { return managed(main_window()); });
    }
    if (shows_picture_) wait_until("the picture", [&] { return looks_drawn(video()); });
    // Activating a window is a request to the window manager, so this has to come after one is
    // running.
    focus(main_window_);
    // Without a picture to tell that the program is under way, the frame taking the keys does.
    if (!shows_picture_) wait_until("the frame to take the keys", [&] { return has_focus(main_window_); });
}

const std::string& Desktop::main_window() const {
    // Looks again only when the remembered window is no longer visible, and keeps the old id when
    // the search finds none. The reference returned is to the remembered id, so a later call can
    // change what it says.
    if (!main_window_.empty() && !visible(main_window_)) {
        if (const std::optional<std::string> found = find_window(std::string(MAIN_TITLE)))
            main_window_ = *found;
    }
    return main_window_;
}

bool Desktop::running() {
    if (program_status_) return false;
    int status = 0;
    // The system hands out an exit status only once, so it is stored here for wait_for_exit().
    // Clearing the id keeps stop() from signalling a number that may since belong to another
    // process.
    if (program_pid_ > 0 && waitpid(program_pid_, &status, WNOHANG) == program_pid_) {
        program_status_ = decode_status(status);
        program_pid_ = 0;
        return false;
    }
    return program_pid_ > 0;
}

int Desktop::wait_for_exit(std::chrono::milliseconds limit) {
    wait_until(
        "the program to end", [&] { return !running(); }, limit);
    // Gives -1 when no program was ever started, as running() is then false from the outset.
    return program_status_.value_or(-1);
}

std::string Desktop::title(const std::string& window) const {
    std::string name = run({"xdotool", "getwindowname", window}).output;
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

void Desktop::wait_for_title(const std::string& part, std::chrono::milliseconds limit) const {
    // The message is put together before the waiting begins, so it quotes the title as it was
    // then, not at the time of giving up. `part` is plain text, so brackets in it need no
    // escaping.
    wait_until(
        "a title with \"" + part + "\", not \"" + main_title() + "\"",
        [&] { return main_title().find(part) != std::string::npos; }, limit);
}

std::optional<std::string> Desktop::find_window(const std::string& pattern) const {
    const CommandResult found = run({"xdotool", "search", "--onlyvisible", "--name", pattern});
    std::istringstream lines(found.output);
    std::string id;
    // Takes the first id when several windows match.
    if (found.status != 0 || !(lines >> id)) return std::nullopt;
    return id;
}

std::string Desktop::wait_for_window(const std::string& pattern, std::chrono::milliseconds limit) const {
    return wait_for<std::string>(
        "a window called " + pattern, [&] { return find_window(pattern); }, limit);
}

std::string Desktop::wait_for_other_window(std::chrono::milliseconds limit) const {
    return wait_for<std::string>(
        "a window besides the main frame",
        [&]() -> std::optional<std::string> {
            // The pattern "." needs at least one character, so windows without a title are passed
            // over.
            std::istringstream ids(run({"xdotool", "search", "--onlyvisible", "--name", "."}).output);
            for (std::string id; ids >> id;) {
                if (id != main_window()) return id;
            }
            return std::nullopt;
        },
        limit);
}

bool Desktop::visible(const std::string& window) const {
    // Viewable means mapped along with all its parents. A window that is gone prints no such line
    // and so counts as not visible.
    return run({"xwininfo", "-id", window}).output.find("IsViewable") != std::string::npos;
}

bool Desktop::managed(const std::string& window) const {
    // Window managers set WM_STATE on the windows they manage.
    return run({"xprop", "-id", window, "WM_STATE"}).output.find("window state:") != std::string::npos;
}

bool Desktop::has_focus(const std::string& window) const {
    std::istringstream focused(run({"xdotool", "getwindowfocus"}).output);
    std::string id;
    // Compares the ids as text, so `window` must be in the decimal form that xdotool prints.
    return focused >> id && id == window;
}

void Desktop::wait_until_closed(const std::string& window, std::chrono::milliseconds limit) const {
    // Goes by the id, and a window that is merely hidden counts as closed too.
    wait_until(
        "the window " + window + " to close", [&] { return !visible(window); }, limit);
}

void Desktop::wait_for_window_gone(const std::string& pattern, std::chrono::milliseconds limit) const {
    // Goes by the title, so any visible window that matches keeps this waiting.
    wait_until(
        "the window " + pattern + " to go", [&] { return !find_window(pattern); }, limit);
}

std::string Desktop::program_path(const fs::path& path) const { return program_->path_for_program(path); }

// xdotool sends through the X test extension to the window that has the focus, as a keyboard would.
void Desktop::key(const std::string& keys) const {
    // Splits at blanks: "F3 F3" is two presses, one after the other, while "ctrl+w" stays one word
    // and is a single combination.
    std::vector<std::string> command = {"xdotool", "key", "--delay", "60"};
    std::istringstream words(keys);
    for (std::string word; words >> word;) command.push_back(word);
    run(command);
}
void Desktop::key_down(const std::string& keys) const { run({"xdotool", "keydown", keys}); }
void Desktop::key_up(const std::string& keys) const { run({"xdotool", "keyup", keys}); }
void Desktop::type(const std::string& text) const { run({"xdotool", "type", "--delay", "20", text}); }

void Desktop::click(int x, int y) const {
    // xdotool clicks wherever the pointer is, so it has to be moved first.
    mouse_move(x, y);
    run({"xdotool", "click", "1"});
}
void Desktop::mouse_move(int x, int y) const {
    run({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
}
// The wheel is buttons 4 (away) and 5 (towards) to X.
void Desktop::scroll(int x, int y, int notches) const {
    mouse_move(x, y);
    // The sign picks the button and the size the number of clicks: -3 is three clicks of button 4.
    run({"xdotool", "click", "--repeat", std::to_string(std::abs(notches)), "--delay", "100",
         notches < 0 ? "4" : "5"});
}

void Desktop::focus(const std::string& window) const { run({"xdotool", "windowactivate", "--sync", window}); }

Area Desktop::screen() const {
    const std::string info = run({"xwininfo", "-root"}).output;
    return {0, 0, number_after(info, "Width: "), number_after(info, "Height: ")};
}

Area Desktop::window_area(const std::string& window) const {
    // The position is in screen coordinates, as click() takes them. For a window that is gone each
    // number is -1, which take() answers with an empty picture.
    const std::string info = run({"xwininfo", "-id", window}).output;
    return {number_after(info, "Absolute upper-left X: "), number_after(info, "Absolute upper-left Y: "),
            number_after(info, "Width: "), number_after(info, "Height: ")};
}

Area Desktop::video_area() const { return program_->video_area(*this, main_window()); }

Picture Desktop::take(Area area) const {
    // Trims the area at the right and bottom: 400 wide from x = 1000 on a screen of 1280 becomes
    // 280. One that starts left of or above the screen is not trimmed but gives an empty picture.
    const Area whole = screen();
    area.width = std::min(area.width, whole.width - area.x);
    area.height = std::min(area.height, whole.height - area.y);
    if (area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0) return {};
    const std::string crop = std::to_string(area.width) + "x" + std::to_string(area.height) + "+"
                             + std::to_string(area.x) + "+" + std::to_string(area.y);
    // Taken from the root window, so whatever covers the area is in the picture as well.
    const CommandResult shot =
        run({"import", "-window", "root", "-crop", crop, "+repage", "-depth", "8", "ppm:-"});
    // P6, width, height, 255, then the pixels after one blank.
    std::istringstream header(shot.output);
    std::string magic;
    Picture picture;
    int maximum = 0;
    header >> magic >> picture.width >> picture.height >> maximum;
    if (magic != "P6" || maximum != 255) return {};
    // The stream stands right behind "255", and exactly one blank separates it from the pixels.
    // After "P6", "280 240" and "255" on lines of their own, it stands at 14 and the pixels start
    // at 15.
    const size_t start = static_cast<size_t>(header.tellg()) + 1;
    const size_t size = static_cast<size_t>(picture.width) * picture.height * 3;
    // Output cut short gives an empty picture, which looks_drawn() takes as not drawn yet.
    if (shot.output.size() < start + size) return {};
    picture.rgb.assign(shot.output.begin() + static_cast<ptrdiff_t>(start),
                       shot.output.begin() + static_cast<ptrdiff_t>(start + size));
    return picture;
}

void Desktop::keep_picture(const std::string& name) const {
    const char* folder = std::getenv("TOVAK_DESKTOP_PICTURES");
    if (!folder || !*folder) return;
    fs::create_directories(folder);
    char number[8];
    // Numbers the pictures of this desktop in the order taken, so that they sort that way and a
    // repeated `name` does not overwrite the one before: the first failure ends in
    // "-01-failure.png".
    std::snprintf(number, sizeof number, "%02d", ++kept_pictures_);
    const fs::path path = fs::path(folder) / (test_name() + "-" + number + "-" + name + ".png");
    run({"import", "-window", "root", path.string()});
}
