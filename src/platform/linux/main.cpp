// tovak: the emulator on a Linux desktop, in Qt windows on X11.

#include <unistd.h>
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/machine.h"

namespace {

// Whether the command line names Qt's platform itself.
bool names_platform(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "-platform" || std::string_view(argv[i]) == "--platform")
            return true;
    }
    return false;
}

// Help needs no window: it is printed before any is made. It is asked for as the command line reads it:
// "-h", "-?", or "--help" shortened to any length, before a "--" that ends the options.
bool asks_for_help(int argc, char** argv) {
    constexpr std::string_view HELP = "help";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") break;
        if (argument == "-h" || argument == "-?") return true;
        if (argument.size() > 2 && argument.starts_with("--") && HELP.starts_with(argument.substr(2)))
            return true;
    }
    return false;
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
    // SDL draws into an X window of ours, so Qt must speak X11 unless told otherwise; a Wayland session's
    // own choice would leave SDL without a window.
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    if (chosen != nullptr && std::string_view(chosen).starts_with("wayland")) chosen = nullptr;
    const bool named = names_platform(argc, argv) || chosen != nullptr;
    const char* display = std::getenv("DISPLAY");
    const bool no_display = display == nullptr || *display == '\0';
    if (!named) setenv("QT_QPA_PLATFORM", no_display && asks_for_help(argc, argv) ? "offscreen" : "xcb", 1);
    if (!named && no_display && !asks_for_help(argc, argv)) {
        std::fputs("tovak: the window cannot be opened: there is no X display (DISPLAY is not set)\n",
                   stderr);
        return 1;
    }
    const QtMessageHandler usual = qInstallMessageHandler(report_messages);
    QApplication application(argc, argv);
    qInstallMessageHandler(usual);
    machine_main(argc, argv);
}
