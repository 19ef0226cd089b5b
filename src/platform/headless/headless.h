#pragma once

// The desktop of the tests, the benchmark and tovak-headless: nobody watches, and time passes only when
// the machine sleeps or a test moves it on.

#include <cstdint>

struct HeadlessDesktop {
    // The clock's reading; it wraps at 2^32 as the real one does.
    uint64_t now_ms;
};
extern HeadlessDesktop headless;
