/*
 * Opens files, replaces them whole and takes paths apart; file_replace moves new contents into
 * place only once they are written, flushed and closed without error.
 */
#include "util/files.h"

#include "util/os.h"

File file_open(const std::string& path, const char* mode) { return File(std::fopen(path.c_str(), mode)); }

int file_replace(const std::string& path, const char* mode, const std::function<int(FILE*)>& write) {
    const std::string temporary = path + ".tmp";
    // One left by a save that was cut short may belong to another user, who alone may write it.
    std::remove(temporary.c_str());
    File file = file_open(temporary, mode);
    if (!file) return 1;
    const bool written =
        write(file.get()) == 0 && !std::ferror(file.get()) && os_flush_to_disk(file.get()) == 0;
    // Closed by hand because closing can still report a failure, which FileCloser would drop;
    // release keeps the file from being closed twice.
    const bool closed = std::fclose(file.release()) == 0;
    if (written && closed && os_replace_file(temporary, path) == 0) return 0;
    std::remove(temporary.c_str());
    return 1;
}

std::string_view path_file_name(std::string_view path) {
    const size_t separator = path.find_last_of(os_path_separators);
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string path_with_extension(std::string_view path, std::string_view extension) {
    const std::string_view name = path_file_name(path);
    const size_t dot = name.rfind('.');
    // The dot was sought in the name alone, so "v1.2/game" keeps its folder whole and just gains
    // the extension.
    if (dot != std::string_view::npos) path.remove_suffix(name.size() - dot);
    return std::string(path).append(extension);
}
