#pragma once

// The serial EEPROMs of Bandai's boards, which the game drives by a clock line and a data line.
//
// The 128-byte chip takes a 7-bit address and a read bit, and moves one byte, all lowest bit first.
// The 256-byte chip takes a control byte and, to write, an address, and then moves any number of bytes,
// all highest bit first.

#include <array>
#include <cstdint>
#include <cstdio>

#include "state/state_io.h"

// The lines, as the bits they have in the board's registers.
constexpr uint8_t EEPROM_OUTPUT = 0x10;
constexpr uint8_t EEPROM_SCL = 0x20;
constexpr uint8_t EEPROM_SDA = 0x40;

enum EepromState : uint8_t {
    EEPROM_IDLE,
    EEPROM_CONTROL,
    EEPROM_ADDRESS,
    EEPROM_READ,
    EEPROM_WRITE,
    EEPROM_ACK,  // the chip acknowledges a byte
    EEPROM_NOT_SELECTED,
    EEPROM_READ_ACK,  // the game may acknowledge a byte
};

struct BandaiEeprom {
    std::array<uint8_t, 256> data;
    uint16_t size;  // 128 or 256; 0 when the board has no such chip
    EepromState state;
    EepromState next_state;  // after the acknowledgement
    uint8_t bit_count;
    uint8_t address;
    uint8_t shift;
    uint8_t last_scl;
    uint8_t last_sda;
    uint8_t rw;  // of the control byte
    uint8_t output;
};

// Sets both lines: `scl` is 0 or EEPROM_SCL, `sda` 0 or EEPROM_SDA. An absent chip ignores them.
void bandai_eeprom_step(uint8_t scl, uint8_t sda, BandaiEeprom& e);

// An absent chip takes no room in a state file.
[[nodiscard]] int bandai_eeprom_save_state(StateIoMode mode, FILE* file, BandaiEeprom& e);
