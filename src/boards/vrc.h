#pragma once

// What Konami's VRC chips have in common.

#include <algorithm>
#include <cstdint>

#include "boards/board.h"
#include "core/apu.h"

// A chip has up to four registers in each 4 KB page, and boards differ in the address lines that they wire
// to its two select pins. Gives the page with the register's number, 0..3, in the low bits.
constexpr unsigned vrc_register(uint16_t address, unsigned low_line, unsigned high_line) {
    return (address & 0xF000) | bit(address, high_line) << 1 | bit(address, low_line);
}

// The VRC2, VRC3 and VRC4 load their wider registers a nibble at a time.
constexpr unsigned with_nibble(unsigned reg, unsigned nibble, unsigned value) {
    return (reg & ~(0x0FU << 4 * nibble)) | (value & 0x0F) << 4 * nibble;
}

// The IRQ counter of the VRC4, VRC6 and VRC7. It counts CPU cycles or scanlines up from the latch and fires
// when it passes $FF. It never sees the PPU: a prescaler takes every 341 / 3 cycles for a scanline.
struct VrcCounter {
    static constexpr unsigned DOTS_PER_LINE = 341;
    static constexpr unsigned DOTS_PER_CYCLE = 3;

    uint8_t enabled;  // 2 from the control register, or 1 from an acknowledge
    uint8_t latch;
    uint8_t cycle_mode;
    uint8_t enable_after_ack;
    uint8_t counter;
    uint16_t prescaler;

    void write_control(uint8_t value) {
        enable_after_ack = value & 1;
        enabled = value & 2;
        cycle_mode = value & 4;
        if (enabled) {
            counter = latch;
            prescaler = 0;
        }
        cpu_irq_clear(IRQ_MAPPER);
    }

    void acknowledge() {
        enabled = enable_after_ack;
        cpu_irq_clear(IRQ_MAPPER);
    }

    // One CPU cycle. Returns whether the counter fires.
    [[nodiscard]] bool step() {
        if (!enabled) return false;
        if (!cycle_mode) {
            prescaler += DOTS_PER_CYCLE;
            if (prescaler < DOTS_PER_LINE) return false;
            prescaler -= DOTS_PER_LINE;
        }
        if (++counter != 0) return false;
        counter = latch;
        return true;
    }

    // The same on the VRC6 and VRC7, whose IRQ line rises a cycle after the counter fires.
    void step_delayed(uint8_t& delay) {
        step_irq_delay(delay);
        if (step()) delay = 1;
    }

    [[nodiscard]] int save_state(StateIoMode mode, FILE* file) {
        return state_io(mode, file, enabled, latch, cycle_mode, enable_after_ack, counter, prescaler)
               || state_require(enabled <= 2 && only_bits(cycle_mode, 4) && enable_after_ack <= 1
                                && prescaler < DOTS_PER_LINE);
    }
};

// The IRQ of the VRC3 and VRC4, which the CPU takes no sooner than after its next instruction.
inline void vrc_raise_late_irq() {
    cpu_irq_raise(IRQ_MAPPER);
    cpu_irq.delay = 1;
}

// The output sample for the APU's level and a chip's own sound, which is on the scale of the output.
inline int16_t vrc_mix(int16_t apu_level, int chip_sound) {
    return std::clamp(apu_level_to_sample(apu_level) + chip_sound, -32768, 32767);
}
