// tovak.exe is a GUI program, so Windows gives it no console. Started from one, it writes its help and
// its errors there all the same; started with its output sent elsewhere, it writes there.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <cstdio>

#include "core/machine.h"
#include "frontend/cmdline.h"

namespace {

bool has_handle(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

void speak_to_console() {
    const bool has_output = has_handle(STD_OUTPUT_HANDLE);
    const bool has_error = has_handle(STD_ERROR_HANDLE);
    if ((has_output && has_error) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!has_output && std::freopen("CONOUT$", "w", stdout)) std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (!has_error && std::freopen("CONOUT$", "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
}

}  // namespace

int main(int argc, char** argv) {
    speak_to_console();
    // Help and a mistake in the options end the program before anything is read or opened, as on Linux.
    cmdline_check_options(argc, argv);
    // Frame pacing sleeps for a few milliseconds at a time, finer than Windows' usual 15.6.
    timeBeginPeriod(1);
    machine_main(argc, argv);
}
