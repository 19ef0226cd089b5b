#pragma once

// The MMC5's scanline counter. It stands apart from the board because $2001 and the state files reach it.

#include <cstdint>

constexpr uint16_t MMC5_COUNTER_DOT = 339;

struct Mmc5Irq {
    uint8_t present;  // the running board is an MMC5
    uint8_t enabled;
    uint8_t line_counter;
    uint8_t target_line;
    uint16_t dot;  // always MMC5_COUNTER_DOT
    uint8_t reserved;
    uint8_t in_frame;  // 0 or 0x40, as in $5204
    uint8_t pending;   // 0 or 0x80, as in $5204
};

inline Mmc5Irq mmc5_irq;
