#include "support/files.h"

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TemporaryFolder {
    std::string path = std::filesystem::temp_directory_path() / "tovak-test-XXXXXX";
    pid_t owner = getpid();

    TemporaryFolder() {
        if (mkdtemp(path.data()) == nullptr) std::abort();
    }

    // The children of death tests leave the folder to their parent.
    ~TemporaryFolder() {
        std::error_code ignored;
        if (getpid() == owner) std::filesystem::remove_all(path, ignored);
    }
};

void set_limit(decltype(RLIMIT_FSIZE) resource, rlim_t size) {
    rlimit limit{};
    getrlimit(resource, &limit);
    limit.rlim_cur = std::min(size, limit.rlim_max);
    setrlimit(resource, &limit);
}

// The child leaves with _exit, so that it neither flushes its parent's buffers nor runs its clean-up.
int wait_for_child(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) std::abort();
    if (child == 0) _exit(body());
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) std::abort();
    }
    return status;
}

constexpr uid_t NOBODY = 65534;

}  // namespace

FullDisk::FullDisk(size_t room) {
    std::signal(SIGXFSZ, SIG_IGN);
    set_limit(RLIMIT_FSIZE, room);
}

FullDisk::~FullDisk() { set_limit(RLIMIT_FSIZE, RLIM_INFINITY); }

const std::string& test_folder() {
    static const TemporaryFolder folder;
    return folder.path;
}

Bytes read_file(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    Bytes bytes(error ? 0 : size);
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes));
    return bytes;
}

void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
}

bool is_superuser() { return geteuid() == 0; }

int save_as_stranger(const std::function<int()>& save) {
    // The folder is the owner's alone; the stranger may pass through it and read, as on a shared disk.
    // The superuser may write anywhere, so it saves as nobody; anyone else saves as themselves into a
    // folder that nobody may write, nor any folder in it.
    std::vector<std::pair<std::string, fs::perms>> folders = {{test_folder(), fs::perms::owner_all}};
    if (!is_superuser()) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(test_folder())) {
            if (entry.is_directory()) folders.emplace_back(entry.path(), entry.status().permissions());
        }
    }
    const fs::perms readable =
        fs::perms::all & ~(fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
    for (const auto& [folder, perms] : folders) {
        fs::permissions(folder, is_superuser() ? readable : perms & readable);
    }
    const int status = wait_for_child([&save] {
        if (is_superuser() && (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) {
            return 100;
        }
        return save();
    });
    for (const auto& [folder, perms] : folders) fs::permissions(folder, perms);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool killed_at_size(size_t room, const std::function<void()>& save) {
    const int status = wait_for_child([room, &save] {
        set_limit(RLIMIT_CORE, 0);
        std::signal(SIGXFSZ, SIG_DFL);
        set_limit(RLIMIT_FSIZE, room);
        save();
        return 0;
    });
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}
