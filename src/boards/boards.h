#pragma once

// The set-up of every board. A family's set-up finds in board_type which member it is to be.

// Nintendo's memory controllers (the MMC3 itself is in cartridge/mmc3.h)
void mmc1_init();

// MMC3 clones

// Namco and Bandai

// Irem, Jaleco, Kaiser and Sachen

// Latches and register files

// Konami

// Sunsoft, Taito, Tengen, TXC and others
