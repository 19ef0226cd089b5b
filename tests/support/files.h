#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A folder of this process's own, removed when it ends.
[[nodiscard]] const std::string& test_folder();

// Empty when the file does not exist.
[[nodiscard]] Bytes read_file(const std::string& path);
void write_file(const std::string& path, const Bytes& bytes);

// While one of these lives, no file of this process can grow beyond `room` bytes.
class FullDisk {
public:
    explicit FullDisk(size_t room);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};
