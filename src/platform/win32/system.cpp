// Boxes, the open-file dialog and the system services: the documents folder, the performance counter,
// sleeping, the processor the emulation keeps to, and the multimedia joysticks.

#include <array>

#include "platform/win32/desktop.h"

void desk_message_box(std::string_view title, std::string_view text, bool warning) {
    const HWND owner = desk_window(DESK_MAIN_FRAME);
    MessageBoxA(owner, text_of(text).c_str(), text_of(title).c_str(),
                MB_OK | (warning ? MB_ICONWARNING : MB_ICONINFORMATION));
}

std::optional<std::string> desk_choose_file(std::span<const FileFilter> filters) {
    // Name and patterns of each filter, each ended by a zero, and one more zero at the end.
    std::string filter;
    for (const FileFilter& each : filters) {
        filter.append(each.name).push_back('\0');
        filter.append(each.patterns).push_back('\0');
    }
    filter.push_back('\0');
    std::array<char, 1024> path{};
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = desk_window(DESK_MAIN_FRAME);
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    // A cartridge is only ever read: the read-only box would offer a choice that means nothing.
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&dialog)) return std::nullopt;
    return std::string(path.data());
}

// Asked on every version of Windows: the root of the drive, where this once fell back to, is not the
// user's to write in on any Windows still in use.
std::string desk_documents_folder() {
    std::array<char, MAX_PATH> path{};
    if (SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path.data()) != S_OK)
        return {};
    return path.data();
}

std::optional<uint64_t> desk_counter_frequency() {
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return std::nullopt;
    return static_cast<uint64_t>(frequency.QuadPart);
}

uint64_t desk_counter_now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<uint64_t>(now.QuadPart);
}

void desk_sleep_ms(unsigned ms) { Sleep(ms); }

void desk_pin_thread(unsigned processor) {
    SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR{1} << (processor % (8 * sizeof(DWORD_PTR))));
}

std::optional<JoystickReading> desk_read_joystick(unsigned id) {
    JOYINFOEX info{};
    info.dwSize = sizeof info;
    info.dwFlags = JOY_RETURNALL | JOY_RETURNCENTERED | JOY_USEDEADZONE;
    if (joyGetPosEx(id, &info) != JOYERR_NOERROR) return std::nullopt;
    return JoystickReading{{static_cast<uint32_t>(info.dwXpos), static_cast<uint32_t>(info.dwYpos),
                            static_cast<uint32_t>(info.dwZpos), static_cast<uint32_t>(info.dwRpos),
                            static_cast<uint32_t>(info.dwUpos), static_cast<uint32_t>(info.dwVpos)},
                           static_cast<uint32_t>(info.dwButtons)};
}
