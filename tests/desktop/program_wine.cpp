// The scenarios drive tovak.exe, the Windows program, under Wine.
//
// Each desktop gets a Wine prefix of its own, hard-linked from the one the test run made (see
// wine-prefix.sh), so that every scenario has its own Wine server and its own documents folder.

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "desktop/desktop.h"

namespace {

// TOVAK_WINDOWS_PROGRAM names another tovak.exe to drive.
fs::path windows_program() {
    const char* other = std::getenv("TOVAK_WINDOWS_PROGRAM");
    return other && *other ? other : TOVAK_WINDOWS_PROGRAM;
}

// The drive Z: is the whole file system of this machine.
std::string path_for_program(const fs::path& path) {
    std::string windows = "Z:" + path.string();
    std::ranges::replace(windows, '/', '\\');
    return windows;
}

bool names_renderer(const std::vector<std::string>& arguments) {
    return std::ranges::find(arguments, "--rendering") != arguments.end();
}

// Wine shows an OpenGL window black, so the pictures are drawn in software unless the scenario asks for
// a renderer itself.
std::vector<std::string> command(const std::vector<std::string>& arguments) {
    std::vector<std::string> line = {"wine", windows_program().string()};
    if (!names_renderer(arguments)) line.insert(line.end(), {"--rendering", "software"});
    for (const std::string& argument : arguments)
        line.push_back(argument.starts_with('/') ? path_for_program(argument) : argument);
    return line;
}

std::vector<std::string> environment(const fs::path& home) {
    // No Mono or Gecko installers, no sound card, and none of Wine's own chatter in the program's log.
    return {"WINEPREFIX=" + (home / ".wine").string(), "WINEDLLOVERRIDES=mscoree,mshtml=", "WINEDEBUG=-all",
            "SDL_AUDIODRIVER=dummy", "LANG=C.UTF-8"};
}

// Wine links the user's documents folder to the home folder it was made with: here, the Documents folder
// of this home, so that the Linux program, which finds it there, shares it.
fs::path prepare_home(const fs::path& home) {
    const fs::path prefix = home / ".wine";
    if (fs::exists(prefix)) return home / "Documents/Tovak";
    const fs::path made = TOVAK_WINE_PREFIX;
    if (!fs::exists(made / "system.reg"))
        throw std::runtime_error("no Wine prefix in " + made.string() + ": run the WinePrefix test first");
    fs::copy(
        made, prefix,
        fs::copy_options::recursive | fs::copy_options::create_hard_links | fs::copy_options::copy_symlinks);
    fs::create_directories(home / "Documents");
    for (const fs::directory_entry& user : fs::directory_iterator(prefix / "drive_c/users")) {
        for (const fs::directory_entry& folder : fs::directory_iterator(user.path())) {
            if (!folder.is_symlink()) continue;
            fs::remove(folder.path());
            fs::create_directory_symlink(home / "Documents", folder.path());
        }
    }
    return home / "Documents/Tovak";
}

// The main frame's X window holds the menu bar and the client edge around the client area, where the
// picture stands above the 26-pixel toolbar; fullscreen takes all three away. The video child has no X
// window of its own (with OpenGL it has one, but Wine leaves it black).
Area video_area(const Desktop& desktop, const std::string& window) {
    constexpr int EDGE = 2, MENU_BAR = 19, TOOLBAR = 26;
    const Area frame = desktop.window_area(window);
    if (frame == desktop.screen()) return {frame.x, frame.y, frame.width, frame.height - TOOLBAR};
    return {frame.x + EDGE, frame.y + EDGE + MENU_BAR, frame.width - 2 * EDGE,
            frame.height - 2 * EDGE - MENU_BAR - TOOLBAR};
}

// The prefix's Wine server outlives the program by a few seconds; it goes with the desktop.
void tidy_up(const Desktop& desktop) {
    desktop.run({"env", "WINEPREFIX=" + (desktop.home() / ".wine").string(), "wineserver", "-k"});
}

}  // namespace

const DrivenProgram& wine_program() {
    static const DrivenProgram program{command,    environment, prepare_home, path_for_program,
                                       video_area, tidy_up,     false};
    return program;
}
