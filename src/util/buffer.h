#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <span>

// An owned, zero-filled array whose allocation reports failure instead of throwing.
template <typename T>
class Buffer {
public:
    // Replaces the contents. Returns 1, with the old contents kept, when memory runs out.
    [[nodiscard]] int allocate(size_t count) {
        T* fresh = new (std::nothrow) T[count]();
        if (fresh == nullptr) return 1;
        items_.reset(fresh);
        size_ = count;
        return 0;
    }

    void release() { items_.reset(); }

    [[nodiscard]] bool empty() const { return !items_; }
    [[nodiscard]] size_t size() const { return items_ ? size_ : 0; }
    [[nodiscard]] T* data() const { return items_.get(); }
    [[nodiscard]] std::span<T> span() const { return {data(), size()}; }
    T& operator[](size_t index) const { return items_[index]; }

    [[nodiscard]] bool contains(const T* item) const {
        return std::greater_equal<const T*>{}(item, data()) && std::less<const T*>{}(item, data() + size());
    }

private:
    std::unique_ptr<T[]> items_;
    size_t size_ = 0;
};

// The same allocation, with a word to the user when it fails.
template <typename T>
[[nodiscard]] int allocate_or_complain(Buffer<T>& buffer, size_t count) {
    if (buffer.allocate(count) == 0) return 0;
    std::fputs("Out of memory", stderr);
    return 1;
}
