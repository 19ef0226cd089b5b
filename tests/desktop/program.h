#pragma once

// What is particular to the program the desktop scenarios drive: how to start it, where its home and its
// settings are, and how to tell its windows apart. Each desktop build has one file that fills this in;
// the scenarios know nothing else about it. Both keep their settings in the home's Documents/Tovak.

#include <filesystem>
#include <string>
#include <vector>

class Desktop;

struct Area {
    int x, y, width, height;  // on the screen

    [[nodiscard]] int right() const { return x + width; }
    [[nodiscard]] int bottom() const { return y + height; }
    bool operator==(const Area&) const = default;
};

struct DrivenProgram {
    // The command line that starts it with these arguments; paths are those of this machine.
    std::vector<std::string> (*command)(const std::vector<std::string>& arguments);
    // Environment entries besides PATH, HOME, DISPLAY and XDG_RUNTIME_DIR.
    std::vector<std::string> (*environment)(const std::filesystem::path& home);
    // Makes a fresh home ready and gives the folder the program keeps its settings and saves in.
    std::filesystem::path (*prepare_home)(const std::filesystem::path& home);
    // A path of this machine as the program would write it in its own file dialog.
    std::string (*path_for_program)(const std::filesystem::path& path);
    // Where the picture is drawn, on the screen, for the main frame `window`.
    Area (*video_area)(const Desktop& desktop, const std::string& window);
    // Takes down what the program leaves running once it has ended.
    void (*tidy_up)(const Desktop& desktop);
    // Whether a picture drawn with OpenGL can be seen on the screen.
    bool opengl_visible;
};

// The program that a test executable drives, one of these.
[[nodiscard]] const DrivenProgram& driven_program();
[[nodiscard]] const DrivenProgram& linux_program();  // tovak, on Qt
[[nodiscard]] const DrivenProgram& wine_program();   // tovak.exe, under Wine
