/*
 * Chooses the running board by mapper number and database variant, and rebuilds it on every
 * power-on and reset. mapper_setup empties the hooks and register records and sets the bank
 * limits, then finds a row in board_rows, stores its type in board_type and calls its init, which
 * installs the board's hooks and may adjust cart_info. PRG RAM and CHR RAM come last, because init
 * can still change what they need. From then on the console reaches the board through mapper_hooks
 * and mapper_state.
 */
#include "cartridge/mapper.h"

#include <algorithm>
#include <iterator>

#include "boards/boards.h"
#include "cartridge/banking.h"
#include "cartridge/cartridge.h"
#include "cartridge/mmc3.h"
#include "cartridge/mmc5_irq.h"
#include "core/machine.h"

MapperHooks mapper_hooks;
MapperState mapper_state;
// Written before init runs, so that an init shared by several rows can tell which member of the
// family to build.
uint8_t board_type;

namespace {

constexpr int ANY_VARIANT = -1;

// As a row's type: the database variant is the type.
constexpr int TYPE_IS_VARIANT = -1;

// A row with three fields fits any variant, and one with two also has type 0. Variants are 0 to
// 255, so ANY_VARIANT cannot be mistaken for a real one.
struct BoardRow {
    uint8_t number;
    void (*init)();
    int type = 0;
    int variant = ANY_VARIANT;  // the row is only for this database variant
};

// The cleared state already acts as mapper 0, so there is nothing to install. The row that names
// this function makes number 0 count as supported.
void mapper0_init() {}

// The first row that fits is taken.
// clang-format off
constexpr BoardRow board_rows[] = {
    // Nintendo's memory controllers
    {  0, mapper0_init},
    {  1, mmc1_init},
    {  4, mmc3_init},
    {  5, mmc5_init},
    {  9, mmc2_init},
    { 10, mmc2_init},

    // MMC3 clones
    { 12, mapper12_init},
    {114, mapper114_init},
    {115, mapper115_init},
    {117, mapper117_init},
    {121, mapper121_init},
    {182, mapper182_init},
    {183, mapper183_init},
    {208, mapper208_init},

    // Namco and Bandai
    { 16, bandai_init, BANDAI_EEPROM256, 5},
    { 16, bandai_init, BANDAI_EEPROM256_128, 6},
    { 16, bandai_init, BANDAI_FCG},
    { 19, namco_init, NAMCO_163},
    { 76, namco_init, NAMCO_76},
    { 88, namco_init, NAMCO_88},
    { 95, namco_init, NAMCO_95},
    { 96, bandai_init, BANDAI_MAPPER96},
    {154, namco_init, NAMCO_154},
    {159, bandai_init, BANDAI_EEPROM128},
    {206, namco_init, NAMCO_206},

    // Irem, Jaleco, Kaiser and Sachen
    { 32, irem_init, IREM_MAPPER32},
    { 65, irem_init, IREM_MAPPER65},
    { 77, irem_init, IREM_MAPPER77},
    { 97, irem_init, IREM_MAPPER97},
    { 18, jaleco_init, JALECO_MAPPER18},
    { 72, jaleco_init, JALECO_MAPPER72},
    { 78, jaleco_init, JALECO_MAPPER78},
    { 86, jaleco_init, JALECO_MAPPER86},
    { 87, jaleco_init, JALECO_MAPPER87},
    { 92, jaleco_init, JALECO_MAPPER92},
    {140, jaleco_init, JALECO_MAPPER140},
    { 56, kaiser_init, KAISER_MAPPER56},
    {142, kaiser_init, KAISER_MAPPER142},
    {171, kaiser_init, KAISER_MAPPER171},
    {175, kaiser_init, KAISER_MAPPER175},
    {133, sachen_init, SACHEN_MAPPER133},
    {136, sachen_init, SACHEN_MAPPER136},
    {137, sachen_init, SACHEN_MAPPER137},
    {138, sachen_init, SACHEN_MAPPER138},
    {139, sachen_init, SACHEN_MAPPER139},
    {141, sachen_init, SACHEN_MAPPER141},
    {143, sachen_init, SACHEN_MAPPER143},
    {145, sachen_init, SACHEN_MAPPER145},
    {147, sachen_init, SACHEN_MAPPER147},
    {148, sachen_init, SACHEN_MAPPER148},
    {149, sachen_init, SACHEN_MAPPER149},
    {150, sachen_init, SACHEN_MAPPER150},
    {243, sachen_init, SACHEN_MAPPER243},

    // Latches and register files
    {  3, mapper3_init, CNROM_MAPPER3},
    {  7, mapper7_init},
    { 11, mapper11_init},
    { 13, mapper13_init},
    { 34, mapper34_init},
    { 38, mapper38_init},
    { 41, mapper41_init},
    { 66, mapper66_init},
    { 70, mapper70_init, LATCH_MAPPER70},
    { 71, mapper71_init},
    { 79, mapper79_init},
    {107, mapper107_init},
    {112, mapper112_init, REGISTERS_MAPPER112},
    {113, mapper113_init},
    {120, mapper120_init},
    {144, mapper144_init},
    {146, mapper79_init},
    {152, mapper70_init, LATCH_MAPPER152},
    {156, mapper156_init},
    {176, mapper176_init},
    {177, mapper177_init, MAPPER177_PLAIN, VARIANT_NONE},
    {177, mapper177_init, TYPE_IS_VARIANT},
    {178, mapper178_init, MAPPER178_PLAIN, VARIANT_NONE},
    {178, mapper178_init, TYPE_IS_VARIANT},
    {185, mapper3_init, CNROM_MAPPER185},
    {186, mapper186_init},
    {193, mapper112_init, REGISTERS_MAPPER193},
    {232, mapper232_init},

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
    // The search stops at the first fit, so a row for one variant has to stand above the general
    // row of its number. Mapper 85 with variant 0 stops at VRC7A; any other variant passes that
    // row and gets VRC7B.
    const auto* row = std::find_if(std::begin(board_rows), std::end(board_rows), [number](const BoardRow& r) {
        return r.number == number && (r.variant == ANY_VARIANT || r.variant == cart_info.variant);
    });
    return row != std::end(board_rows) ? row : nullptr;
}

// cpu_write is the one hook that may not be null, so it gets a function that does nothing. The
// spans are emptied so that the records of the previous board are no longer reached through
// mapper_state. Mirroring and prg_bank are left alone, which lets a soft reset keep them.
void mapper_clear_hooks() {
    mapper_hooks = {.cpu_write = mapper0_cpu_write};
    mapper_state.board_regs = mapper_state.shared_regs = mapper_state.side_regs = {};
    mmc3_irq.present = mmc5_irq.present = 0;
    cart_info.hook_low_writes = cart_info.hook_high_reads = 0;
}

}  // namespace

void mapper0_cpu_write(uint16_t /*address*/, uint8_t /*value*/) {}

// Each number with a row for one variant also has a row for any variant, so the answer depends on
// the number alone, although find_board reads cart_info.variant.
bool mapper_is_supported(uint8_t number) { return find_board(number) != nullptr; }

int mapper_setup(uint8_t number) {
    mapper_clear_hooks();
    banking_set_limits();
    if (const BoardRow* row = find_board(number)) {
        // Mapper 21 with VARIANT_NONE takes the row with the fixed type VRC4_A1_A2, while variant
        // 3 falls through to the TYPE_IS_VARIANT row and makes board_type 3.
        board_type = row->type == TYPE_IS_VARIANT ? cart_info.variant : row->type;
        row->init();
    }
    // After a soft reset a window may still show what prg_bank does not say, such as RAM.
    if (machine_powering_on()) prg_update_pages();
    // A failure of the first call skips the second. Both must follow init, which can change the
    // page counts, as mmc3_init does with battery_pages.
    return cart_load_prg_ram() || cart_alloc_chr_ram();
}
