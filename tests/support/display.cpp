#include "support/display.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "support/files.h"

namespace {

// Starts a silent child that does not outlive this process, even if that crashes.
pid_t start_server(std::vector<std::string> words) {
    std::vector<char*> arguments;
    arguments.reserve(words.size() + 1);
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);

    const pid_t child = fork();
    if (child != 0) return child;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    dup2(open("/dev/null", O_WRONLY), STDERR_FILENO);
    execvp(arguments[0], arguments.data());
    _exit(127);
}

std::string read_line(int descriptor) {
    std::string line;
    for (char c = 0; read(descriptor, &c, 1) == 1 && c != '\n';) line += c;
    return line;
}

}  // namespace

VirtualDisplay::VirtualDisplay(const std::string& screen, const std::vector<std::string>& options) {
    // The server picks a free display number and writes it to this pipe when it is ready. Without -noreset
    // it would turn connections away for a moment each time its last client leaves.
    int ends[2];
    folder_ = test_folder() + "/display-XXXXXX";
    if (!mkdtemp(folder_.data()) || pipe(ends) != 0) return;
    std::vector<std::string> words{
        "Xvfb",   "-displayfd", std::to_string(ends[1]), "-screen", "0", screen, "-noreset", "-nocursor",
        "-fbdir", folder_};
    words.insert(words.end(), options.begin(), options.end());
    server_ = start_server(words);
    close(ends[1]);
    const std::string number = read_line(ends[0]);
    close(ends[0]);
    if (!number.empty()) display_.emplace("DISPLAY", ":" + number);
}

VirtualDisplay::~VirtualDisplay() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
}

VideoPicture VirtualDisplay::screenshot(int width, int height) const {
    // An X window dump: a header of big-endian words, a colour map, then pixels of blue, green, red, spare.
    const Bytes dump = read_file(folder_ + "/Xvfb_screen0");
    const auto word = [&](int index) {
        return size_t(dump.at(4 * index + 1) << 16 | dump.at(4 * index + 2) << 8 | dump.at(4 * index + 3));
    };
    const size_t header_size = word(0), pitch = word(12), colour_map_size = 12 * word(19);

    VideoPicture picture{width, height, Bytes(3 * width * height)};
    uint8_t* rgb = picture.rgb.data();
    for (int y = 0; y < height; ++y) {
        const uint8_t* pixel = &dump.at(header_size + colour_map_size + y * pitch);
        for (int x = 0; x < width; ++x, pixel += 4) {
            for (int channel = 2; channel >= 0; --channel) *rgb++ = pixel[channel];
        }
    }
    return picture;
}
