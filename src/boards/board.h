#pragma once

// What a board's file needs.

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "boards/boards.h"
#include "cartridge/banking.h"
#include "cartridge/cartridge.h"
#include "cartridge/mapper.h"
#include "core/cpu.h"
#include "core/machine.h"
#include "state/slots.h"
#include "state/state_io.h"
#include "util/bytes.h"

// Bit `n` of a register value, as 0 or 1.
constexpr unsigned bit(unsigned value, unsigned n) { return (value >> n) & 1; }

// The usual one-bit mirroring register.
inline void set_mirroring_horizontal_if(bool horizontal) {
    set_mirroring(horizontal ? MIRROR_HORIZONTAL : MIRROR_VERTICAL);
}

inline void set_mirroring_single_page(bool page1) {
    set_mirroring(page1 ? MIRROR_SINGLE_PAGE1 : MIRROR_SINGLE_PAGE0);
}

// The usual two-bit mirroring register: vertical, horizontal, page 0, page 1.
inline void set_mirroring_vh01(unsigned value) {
    constexpr std::array layouts{MIRROR_VERTICAL, MIRROR_HORIZONTAL, MIRROR_SINGLE_PAGE0,
                                 MIRROR_SINGLE_PAGE1};
    set_mirroring(layouts[value & 3]);
}

// A nametable is 960 tile numbers and then their attributes.
constexpr unsigned ATTRIBUTE_TABLE = 0x3C0;
constexpr bool is_attribute_offset(unsigned offset) { return (offset & 0x3FF) >= ATTRIBUTE_TABLE; }

// For a power-on that clears the registers which put other memory into nametable windows: those windows
// go back to the first page of nametable RAM.
inline void release_nametables() {
    for (unsigned window = 0; window < 4; ++window) {
        const std::less<const uint8_t*> before;
        const uint8_t* page = nametable_page[window];
        if (before(page, &ciram.front()) || before(&ciram.back(), page)) nametable_map_ciram(window, 0);
    }
}

// Many counters reach the IRQ line a cycle or two after they fire. They load `delay` with that number,
// and their cpu_cycle hook calls this.
inline void step_irq_delay(uint8_t& delay) {
    if (delay != 0 && --delay == 0) cpu_irq_raise(IRQ_MAPPER);
}

// Fields that a board's block gained in version 2 of the state file, which come at its end. A version 1
// file lacks them: loading one, `power_on` gives them their power-on values instead.
template <typename PowerOn, typename... Fields>
[[nodiscard]] int state_io_since_version2(StateIoMode mode, FILE* file, PowerOn power_on, Fields&... fields) {
    if (mode != STATE_IO_SAVE && state_slots.version < 2) {
        if (mode == STATE_IO_LOAD) power_on();
        return 0;
    }
    return state_io(mode, file, fields...);
}
