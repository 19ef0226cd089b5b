// The scenarios drive tovak, the Qt program for X11.

#include <cstdlib>
#include <regex>
#include <sstream>

#include "desktop/desktop.h"

namespace {

// TOVAK_DESKTOP_PROGRAM names another build of it to drive.
std::vector<std::string> command(const std::vector<std::string>& arguments) {
    const char* other = std::getenv("TOVAK_DESKTOP_PROGRAM");
    std::vector<std::string> line = {other && *other ? other : TOVAK_BINARY_DIR "/tovak"};
    line.insert(line.end(), arguments.begin(), arguments.end());
    return line;
}

std::vector<std::string> environment(const fs::path&) {
    // There is no sound card here. The toolkit's and the drivers' allocations live until exit.
    return {"QT_QPA_PLATFORM=xcb", "SDL_AUDIODRIVER=dummy", "LANG=C.UTF-8", "ASAN_OPTIONS=detect_leaks=0"};
}

// The documents folder is the XDG one.
fs::path prepare_home(const fs::path& home) {
    fs::create_directories(home / "Documents");
    write_text(home / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    return home / "Documents/Tovak";
}

std::string path_for_program(const fs::path& path) { return path.string(); }

// SDL draws into a native child of the main frame, the one native window at the bottom of the frame's
// tree of them; what SDL may put inside it for OpenGL has the same place and size.
Area video_area(const Desktop& desktop, const std::string& window) {
    const std::string tree = desktop.run({"xwininfo", "-tree", "-id", window}).output;
    static const std::regex child(R"(^( +)0x[0-9a-f]+ .*\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))");
    constexpr int SMALLEST = 200;
    Area best{};
    size_t best_depth = 0;
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, child)) continue;
        const Area area{std::stoi(match[4]), std::stoi(match[5]), std::stoi(match[2]), std::stoi(match[3])};
        const size_t depth = match[1].length();
        if (area.width < SMALLEST || area.height < SMALLEST) continue;
        if (depth > best_depth
            || (depth == best_depth && area.width * area.height > best.width * best.height)) {
            best = area;
            best_depth = depth;
        }
    }
    return best;
}

void tidy_up(const Desktop&) {}

}  // namespace

const DrivenProgram& linux_program() {
    static const DrivenProgram program{command,    environment, prepare_home, path_for_program,
                                       video_area, tidy_up,     true};
    return program;
}
