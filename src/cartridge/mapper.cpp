#include "cartridge/mapper.h"

#include <algorithm>
#include <iterator>

#include "boards/boards.h"
#include "cartridge/banking.h"
#include "cartridge/cartridge.h"
#include "cartridge/mmc3.h"
#include "cartridge/mmc5_irq.h"

MapperHooks mapper_hooks;
MapperState mapper_state;
uint8_t board_type;

namespace {

constexpr int ANY_VARIANT = -1;

// As a row's type: the database variant is the type.
constexpr int TYPE_IS_VARIANT = -1;

struct BoardRow {
    uint8_t number;
    void (*init)();
    int type = 0;
    int variant = ANY_VARIANT;  // the row is only for this database variant
};

void mapper0_init() {}

// The first row that fits is taken.
// clang-format off
constexpr BoardRow board_rows[] = {
    // Nintendo's memory controllers
    {  0, mapper0_init},
    {  1, mmc1_init},
    {  4, mmc3_init},

    // MMC3 clones

    // Namco and Bandai

    // Irem, Jaleco, Kaiser and Sachen

    // Latches and register files

    // Konami
    { 21, vrc4_init, VRC4_A1_A2, VARIANT_NONE},
    { 21, vrc4_init, TYPE_IS_VARIANT},
    { 22, vrc2_init, VRC2A},
    { 23, vrc4_init, VRC4_A2_A3, 4},
    { 23, vrc2_init, VRC2B},
    { 24, vrc6_init, VRC6_A0_A1},
    { 25, vrc4_init, VRC4_A1_A0, VARIANT_NONE},
    { 25, vrc4_init, TYPE_IS_VARIANT},
    { 26, vrc6_init, VRC6_A1_A0},
    { 73, vrc3_init},
    { 75, vrc1_init},
    { 85, vrc7_init, VRC7A, 0},
    { 85, vrc7_init, VRC7B},

    // Sunsoft, Taito, Tengen, TXC and others
    {184, sunsoft_init, SUNSOFT1},
    { 93, sunsoft_init, SUNSOFT2},
    { 89, sunsoft_init, SUNSOFT2_SINGLE_SCREEN},
    { 67, sunsoft_init, SUNSOFT3},
    { 68, sunsoft_init, SUNSOFT4},
    { 69, fme7_init, FME7},
    { 33, taito_init, TC0190},
    { 80, taito_init, X1005_SINGLE_SCREEN, 5},
    { 80, taito_init, X1005},
    { 82, taito_init, X1017},
    { 64, rambo1_init, RAMBO1},
    {158, rambo1_init, RAMBO1_CIRAM_SELECT},
    {118, txsrom_init, TXSROM_BATTERY, 2},
    {118, txsrom_init, TXSROM},
    {119, txsrom_init, TQROM},
    {132, txc_init, TXC_132},
    {172, txc_init, TXC_172},
    {173, txc_init, TXC_173},
    {189, txc_init, TXC_MMC3},
    {  2, uxrom_init, UXROM_NO_CONFLICT, 5},
    {  2, uxrom_init, UXROM},
    { 94, uxrom_init, UN1ROM},
    {180, uxrom_init, UXROM_UPPER},
    { 15, mapper15_init},
    { 99, mapper99_init},
    {108, mapper108_init},
};
// clang-format on

const BoardRow* find_board(uint8_t number) {
    const auto* row = std::find_if(std::begin(board_rows), std::end(board_rows), [number](const BoardRow& r) {
        return r.number == number && (r.variant == ANY_VARIANT || r.variant == cart_info.variant);
    });
    return row != std::end(board_rows) ? row : nullptr;
}

void mapper_clear_hooks() {
    mapper_hooks = {.cpu_write = mapper0_cpu_write};
    mapper_state.board_regs = mapper_state.shared_regs = mapper_state.side_regs = {};
    mmc3_irq.present = mmc5_irq.present = 0;
    cart_info.hook_low_writes = cart_info.hook_high_reads = 0;
}

}  // namespace

void mapper0_cpu_write(uint16_t /*address*/, uint8_t /*value*/) {}

bool mapper_is_supported(uint8_t number) { return find_board(number) != nullptr; }

int mapper_setup(uint8_t number) {
    mapper_clear_hooks();
    banking_set_limits();
    if (const BoardRow* row = find_board(number)) {
        board_type = row->type == TYPE_IS_VARIANT ? cart_info.variant : row->type;
        row->init();
    }
    prg_update_pages();
    return cart_load_prg_ram() || cart_alloc_chr_ram();
}
