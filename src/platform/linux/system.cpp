// The system services of the Linux desktop: the documents folder, the clock, sleeping, processor pinning
// and the joysticks.

#include <dirent.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <pwd.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "platform/linux/desktop.h"

namespace {

std::string home_folder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

bool is_folder(const std::string& path) {
    struct stat status {};
    return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// XDG_DOCUMENTS_DIR from the user's user-dirs file: "$HOME/..." or an absolute path, in double quotes.
std::string documents_from_user_dirs(const std::string& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string folder = config != nullptr && *config == '/' ? config : home + "/.config";
    std::ifstream file(folder + "/user-dirs.dirs");
    constexpr std::string_view KEY = "XDG_DOCUMENTS_DIR=\"";
    std::string found;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.starts_with(KEY) || !line.ends_with('"')) continue;
        std::string value = line.substr(KEY.size(), line.size() - KEY.size() - 1);
        if (value.starts_with("$HOME")) {
            value.replace(0, 5, home);
        } else if (!value.starts_with('/')) {
            continue;
        }
        found = value;  // the last assignment counts, as when the file is read by a shell
    }
    return found;
}

// --- Pinning -------------------------------------------------------------------------------------------

cpu_set_t every_processor;
pid_t pinned_thread;  // 0 until a thread is pinned

// --- Joysticks ---------------------------------------------------------------------------------------

constexpr unsigned JOYSTICK_COUNT = 16;
constexpr unsigned AXIS_COUNT = 6;
// Inside this distance from the centre an axis reads as centred: a stick at rest seldom rests exactly.
constexpr int DEAD_ZONE = 8000;
constexpr uint32_t CENTRE = 0x7FFF;

struct Joystick {
    int fd = -1;
    std::array<int16_t, AXIS_COUNT> axes{};
    uint32_t buttons = 0;
};
std::array<Joystick, JOYSTICK_COUNT> joysticks;

void forget(Joystick& joystick) {
    if (joystick.fd >= 0) close(joystick.fd);
    joystick = {};
}

}  // namespace

std::string joystick_folder = "/dev/input";

uint32_t joystick_axis_reading(int16_t value) {
    if (std::abs(value) < DEAD_ZONE) return CENTRE;
    const int64_t from_left = std::max<int>(value, -32767) + 32767;
    return static_cast<uint32_t>(from_left * 0xFFFF / 65534);
}

std::string desk_documents_folder() {
    const std::string home = home_folder();
    std::string documents = documents_from_user_dirs(home);
    if (documents.empty()) {
        if (const char* variable = std::getenv("XDG_DOCUMENTS_DIR");
            variable != nullptr && *variable == '/') {
            documents = variable;
        }
    }
    while (documents.size() > 1 && documents.back() == '/') documents.pop_back();
    return is_folder(documents) ? documents : home;
}

std::optional<uint64_t> desk_counter_frequency() { return 1'000'000'000; }

uint64_t desk_counter_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000U + static_cast<uint64_t>(now.tv_nsec);
}

void desk_sleep_ms(unsigned ms) {
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// A thread started after the pin would inherit it, so the others get every processor back, now and
// whenever the pump looks again.
void desk_pin_thread(unsigned processor) {
    if (pinned_thread == 0 && sched_getaffinity(0, sizeof every_processor, &every_processor) != 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) return;
    pinned_thread = gettid();
    free_other_threads();
}

void free_other_threads() {
    if (pinned_thread == 0) return;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return;
    while (const dirent* entry = readdir(tasks)) {
        const pid_t thread = static_cast<pid_t>(std::atoi(entry->d_name));
        if (thread > 0 && thread != pinned_thread)
            sched_setaffinity(thread, sizeof every_processor, &every_processor);
    }
    closedir(tasks);
}

// Joystick n is js<n> of the joystick folder. One that stops answering is closed, and opened again when asked
// next.
std::optional<JoystickReading> desk_read_joystick(unsigned id) {
    if (id >= JOYSTICK_COUNT) return std::nullopt;
    Joystick& joystick = joysticks[id];
    if (joystick.fd < 0) {
        joystick.fd =
            open((joystick_folder + "/js" + std::to_string(id)).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (joystick.fd < 0) return std::nullopt;
    }
    for (;;) {
        js_event event{};
        const ssize_t got = read(joystick.fd, &event, sizeof event);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) break;
        if (got != static_cast<ssize_t>(sizeof event)) {
            forget(joystick);
            return std::nullopt;
        }
        // The driver first reports every control's state, marked as such.
        const uint8_t type = event.type & ~JS_EVENT_INIT;
        if (type == JS_EVENT_AXIS && event.number < AXIS_COUNT) joystick.axes[event.number] = event.value;
        if (type == JS_EVENT_BUTTON && event.number < 32) {
            const uint32_t bit = 1U << event.number;
            joystick.buttons = event.value != 0 ? joystick.buttons | bit : joystick.buttons & ~bit;
        }
    }
    JoystickReading reading{};
    for (unsigned axis = 0; axis < AXIS_COUNT; ++axis)
        reading.axes[axis] = joystick_axis_reading(joystick.axes[axis]);
    reading.buttons = joystick.buttons;
    return reading;
}
