#include "support/display.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

// Starts a silent child that does not outlive this process, even if that crashes.
pid_t start_server(std::vector<std::string> words) {
    std::vector<char*> arguments;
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
    if (pipe(ends) != 0) return;
    std::vector<std::string> words{"Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0",
                                   screen, "-noreset"};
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
