/*
 * Answers questions about paths and files through POSIX calls; the functions that return an int
 * give 0 for success and 1 for failure.
 */
#include "util/os.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>

const std::string_view os_path_separators = "/";

FileKind os_file_kind(const std::string& path) {
    struct stat status {};
    // stat follows symbolic links, so a dangling link counts as missing.
    if (stat(path.c_str(), &status) != 0) return FileKind::MISSING;
    if (S_ISREG(status.st_mode)) return FileKind::REGULAR;
    return S_ISDIR(status.st_mode) ? FileKind::FOLDER : FileKind::OTHER;
}

std::string os_absolute_path(const std::string& path) {
    std::array<char, PATH_MAX> folder{};
    if (path.starts_with('/') || getcwd(folder.data(), folder.size()) == nullptr) return path;
    return std::string(folder.data()) + '/' + path;
}

int os_make_folder(const std::string& path) { return mkdir(path.c_str(), 0777) != 0; }

// fsync covers just what the kernel already holds, so the buffer has to be flushed first.
int os_flush_to_disk(FILE* file) { return std::fflush(file) != 0 || fsync(fileno(file)) != 0; }

int os_replace_file(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) != 0;
}
