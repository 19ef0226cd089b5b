/*
 * Identifies a cartridge by the hex SHA-1 of its PRG ROM and overwrites header fields with the
 * matching table row. The search is binary, so a row out of digest order could be missed. Sizes
 * are patched last, because the patches are chosen by the row's mapper number and quirk.
 */
#include "cartridge/gamedb.h"

#include <algorithm>
#include <iterator>

namespace {

struct GameDbRow {
    Sha1Hex prg_sha1_hex;
    uint16_t mapper;
    BoardVariant variant;
    GameQuirk quirk;
    uint8_t mode;
};

// Sorted by digest.
constexpr GameDbRow gamedb_rows[] = {
#include "gamedb_rows.inc"
};

const GameDbRow* find_row(const Sha1Hex& digest) {
    const auto before = [](const GameDbRow& row, const Sha1Hex& key) { return row.prg_sha1_hex < key; };
    const auto* row = std::lower_bound(std::begin(gamedb_rows), std::end(gamedb_rows), digest, before);
    return row != std::end(gamedb_rows) && row->prg_sha1_hex == digest ? row : nullptr;
}

void fix_sizes(CartridgeInfo& info) {
    // Passing the current count back in leaves that field as it is, and passing the current quirk
    // matches any quirk: mapper 96 gets only its CHR count changed, to 4.
    const auto fix = [&info](int mapper, GameQuirk quirk, uint16_t prg_16k_count, uint16_t chr_8k_count) {
        if (info.mapper != mapper || info.quirk != quirk) return;
        info.prg_16k_count = prg_16k_count;
        info.chr_8k_count = chr_8k_count;
    };
    fix(2, 6, 16, 0);
    fix(7, 3, 8, 0);
    fix(10, 2, info.prg_16k_count, 8);
    fix(11, 3, 4, 4);
    fix(33, 100, info.prg_16k_count, 32);
    fix(96, info.quirk, info.prg_16k_count, 4);
}

}  // namespace

bool gamedb_identify_cartridge(CartridgeInfo& info) {
    const GameDbRow* row = find_row(info.prg_sha1_hex);
    info.variant = row ? row->variant : VARIANT_NONE;
    info.quirk = row ? row->quirk : QUIRK_NONE;
    info.db_mode = row && row->mode == DB_MODE_PAL ? DB_MODE_PAL : 0;
    if (!row) return false;
    info.mapper = row->mapper;
    fix_sizes(info);
    return true;
}
