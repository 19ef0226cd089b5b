#pragma once

// The file-system calls that standard C lacks. Each operating system answers them in platform/.

#include <cstdio>
#include <string>
#include <string_view>

enum class FileKind { MISSING, REGULAR, FOLDER, OTHER };

// The characters that end a folder's name in a path.
extern const std::string_view os_path_separators;

[[nodiscard]] FileKind os_file_kind(const std::string& path);

// `path` as seen from the current working folder, so that it survives a change of that folder.
[[nodiscard]] std::string os_absolute_path(const std::string& path);

// These return 0, or 1 on failure.
[[nodiscard]] int os_make_folder(const std::string& path);
[[nodiscard]] int os_flush_to_disk(FILE* file);
[[nodiscard]] int os_replace_file(const std::string& from, const std::string& to);
