/*
 * Answers questions about paths and files through the ANSI Win32 calls and the C runtime; the
 * functions that return an int give 0 for success and 1 for failure.
 */
#include "util/os.h"

#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include <array>

// The colon counts too, since a name may directly follow the drive, as in C:file.
const std::string_view os_path_separators = "/\\:";

FileKind os_file_kind(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::MISSING;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::FOLDER;
    return (attributes & FILE_ATTRIBUTE_DEVICE) ? FileKind::OTHER : FileKind::REGULAR;
}

std::string os_absolute_path(const std::string& path) {
    std::array<char, 1024> full{};
    const DWORD length =
        GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    // When the buffer is too small, the result is the size needed, so a length of 1024 or more
    // means that nothing usable was written.
    if (length == 0 || length >= full.size()) return path;
    return full.data();
}

int os_make_folder(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) ? 0 : 1; }

int os_flush_to_disk(FILE* file) { return std::fflush(file) != 0 || _commit(_fileno(file)) != 0; }

// Windows' rename refuses to replace a file that exists.
int os_replace_file(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : 1;
}
