#pragma once

#include <cstdint>

// The TxSROM wiring, which mapper 158 shares: bit 7 of the CHR banks at $0000-$0FFF chooses the pages of
// the four nametables. Takes a write of `value` to the MMC3-style bank register `reg`.
void txsrom_select_nametables(unsigned reg, bool chr_swapped, uint8_t value);
