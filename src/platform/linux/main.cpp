// tovak: the emulator on a Linux desktop, in Qt windows on X11.

#include <unistd.h>
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/machine.h"
#include "frontend/cmdline.h"

namespace {

// Whether the command line names Qt's platform itself.
bool names_platform(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "-platform" || std::string_view(argv[i]) == "--platform")
            return true;
    }
    return false;
}

// Qt's own options, which QApplication takes out of the command line before the emulator reads it: those
// with a value, in the next argument or after a '=', and those without. Qt takes them with one dash or
// two.
constexpr std::string_view QT_OPTIONS_WITH_VALUE =
    " platform platformpluginpath platformtheme plugin qwindowgeometry qwindowicon qwindowtitle session"
    " display geometry title name visual style stylesheet qmljsdebugger ";
constexpr std::string_view QT_OPTIONS_ALONE = " reverse nograb dograb widgetcount sync testability ";

// Whether `name` is one of the words of `list`, which begins and ends with a blank.
bool listed(std::string_view list, std::string_view name) {
    if (name.empty()) return false;
    for (size_t at = list.find(name); at != std::string_view::npos; at = list.find(name, at + 1)) {
        const size_t end = at + name.size();
        if (at > 0 && end < list.size() && list[at - 1] == ' ' && list[end] == ' ') return true;
    }
    return false;
}

// The command line as the emulator will see it once Qt has had its options; up to a "--", which ends
// the options.
std::vector<char*> without_qt_options(int argc, char** argv) {
    std::vector<char*> kept(argv, argv + std::min(argc, 1));
    for (int i = 1; i < argc; ++i) {
        std::string_view name = argv[i];
        if (name == "--") {
            kept.insert(kept.end(), argv + i, argv + argc);
            break;
        }
        if (name.starts_with("--")) name.remove_prefix(1);
        if (!name.starts_with('-')) {
            kept.push_back(argv[i]);
            continue;
        }
        name.remove_prefix(1);
        const std::string_view bare = name.substr(0, name.find('='));
        if (listed(QT_OPTIONS_WITH_VALUE, bare)) {
            if (bare.size() == name.size()) ++i;  // the value follows
        } else if (!listed(QT_OPTIONS_ALONE, name)) {
            kept.push_back(argv[i]);
        }
    }
    return kept;
}

// Qt gives up when it cannot reach the display; say what is missing rather than dump core.
void report_messages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        return;
    }
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "tovak: the window cannot be opened: the X display %s cannot be reached\n",
                 display != nullptr ? display : "");
    _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    // Help, and a mistake in the options, need no display: the command line is looked over before Qt
    // opens one.
    std::vector<char*> options = without_qt_options(argc, argv);
    cmdline_check_options(static_cast<int>(options.size()), options.data());

    // SDL draws into an X window of ours, so Qt must speak X11 unless told otherwise; a Wayland session's
    // own choice would leave SDL without a window.
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    if (chosen != nullptr && std::string_view(chosen).starts_with("wayland")) chosen = nullptr;
    const bool named = names_platform(argc, argv) || chosen != nullptr;
    const char* display = std::getenv("DISPLAY");
    const bool no_display = display == nullptr || *display == '\0';
    if (!named) setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (!named && no_display) {
        std::fputs(
            "tovak: the window cannot be opened: there is no X display (DISPLAY is not set).\n"
            "Run it from a desktop session with X11 or Xwayland, or start an X server first "
            "(Xvfb :1 & DISPLAY=:1 tovak).\n",
            stderr);
        return 1;
    }
    const QtMessageHandler usual = qInstallMessageHandler(report_messages);
    QApplication application(argc, argv);
    qInstallMessageHandler(usual);
    machine_main(argc, argv);
}
