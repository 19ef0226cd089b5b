#pragma once

#include <cstdint>
#include <functional>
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

// These run `save` in a child process, which shares this one's emulator as it stands, and wait for it.
// A user who may read test_folder() but write nowhere in it (another user, when the tests run as the
// superuser): returns `save`'s result as the exit status.
[[nodiscard]] int save_as_stranger(const std::function<int()>& save);
// Whether the tests run as the superuser, for whom no file's permissions stand in the way.
[[nodiscard]] bool is_superuser();
// The system kills the child the moment any file it writes reaches `room` bytes: returns whether it did.
[[nodiscard]] bool killed_at_size(size_t room, const std::function<void()>& save);
