#pragma once

// Reading a cartridge image in the iNES format. Nothing here touches the running machine.

#include <cstdio>

#include "cartridge/cartridge.h"
#include "cartridge/mapper.h"

constexpr const char* CART_UNREADABLE = "Errore caricamento programma.\n";

struct InesImage {
    CartridgeInfo info;
    Mirroring mirroring = MIRROR_VERTICAL;
    bool chr_is_ram = false;
    Buffer<uint8_t> prg;
    Buffer<uint8_t> chr;
};

// Reads the image, as corrected by the game database; what a short file lacks is zero. These return 1,
// after saying why, on failure.
[[nodiscard]] int ines_read(FILE* file, InesImage& image);

// What runs when there is no cartridge: nothing but NOPs.
[[nodiscard]] int ines_make_dummy(InesImage& image);
