#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Empty when the file cannot be opened.
[[nodiscard]] File file_open(const std::string& path, const char* mode);

// Has `write` fill a temporary file, then renames that over `path`, so that `path` always holds either
// its old or its new contents, whole. Returns 1 when `write` returns nonzero or anything else fails.
[[nodiscard]] int file_replace(const std::string& path, const char* mode,
                               const std::function<int(FILE*)>& write);

// The last component of `path`.
[[nodiscard]] std::string_view path_file_name(std::string_view path);

// `path` with the extension of its file name replaced by `extension` (".prb"), or given one.
[[nodiscard]] std::string path_with_extension(std::string_view path, std::string_view extension);
