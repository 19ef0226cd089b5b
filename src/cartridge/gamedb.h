#pragma once

// The game database corrects wrong headers and tells apart the boards that share a mapper number.

#include "cartridge/cartridge.h"

// Looks up info.prg_sha1_hex and sets the variant, the quirk and the TV system; with a row also the mapper
// number and any size that the header is known to have wrong. Returns whether there was a row.
bool gamedb_identify_cartridge(CartridgeInfo& info);
