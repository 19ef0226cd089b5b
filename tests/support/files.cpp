#include "support/files.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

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

void limit_file_size(rlim_t size) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = std::min(size, limit.rlim_max);
    setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace

FullDisk::FullDisk(size_t room) {
    std::signal(SIGXFSZ, SIG_IGN);
    limit_file_size(room);
}

FullDisk::~FullDisk() { limit_file_size(RLIM_INFINITY); }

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
