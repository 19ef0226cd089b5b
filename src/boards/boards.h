#pragma once

// The set-up of every board. A family's set-up finds in board_type which member it is to be.

#include <cstdint>

// Nintendo's memory controllers (the MMC3 itself is in cartridge/mmc3.h)
void mmc1_init();
void mmc2_init();
void mmc5_init();

// MMC3 clones
void mapper12_init();
void mapper114_init();
void mapper115_init();
void mapper117_init();
void mapper121_init();
void mapper182_init();
void mapper183_init();
void mapper208_init();

// Namco and Bandai
enum NamcoType { NAMCO_163 = 2, NAMCO_206, NAMCO_95, NAMCO_88, NAMCO_76, NAMCO_154 };
enum BandaiType { BANDAI_MAPPER96 = 2, BANDAI_FCG, BANDAI_EEPROM128, BANDAI_EEPROM256, BANDAI_EEPROM256_128 };
void namco_init();
void namco118_init();  // the types after NAMCO_163, which namco_init hands on
void bandai_init();

// Irem, Jaleco, Kaiser and Sachen
enum IremType : uint8_t { IREM_MAPPER32 = 2, IREM_MAPPER65 = 5, IREM_MAPPER77, IREM_MAPPER97 };
enum JalecoType : uint8_t {
    JALECO_MAPPER87 = 2,
    JALECO_MAPPER140,
    JALECO_MAPPER86,
    JALECO_MAPPER78,
    JALECO_MAPPER72,
    JALECO_MAPPER92,
    JALECO_MAPPER18
};
enum KaiserType : uint8_t { KAISER_MAPPER56 = 2, KAISER_MAPPER142, KAISER_MAPPER171, KAISER_MAPPER175 };
enum SachenType : uint8_t {
    SACHEN_MAPPER149 = 2,
    SACHEN_MAPPER148,
    SACHEN_MAPPER141,
    SACHEN_MAPPER138,
    SACHEN_MAPPER139,
    SACHEN_MAPPER137,
    SACHEN_MAPPER143,
    SACHEN_MAPPER147,
    SACHEN_MAPPER136,
    SACHEN_MAPPER145,
    SACHEN_MAPPER133,
    SACHEN_MAPPER243,
    SACHEN_MAPPER150
};
void irem_init();
void jaleco_init();
void kaiser_init();
void sachen_init();

// Latches and register files
enum Mapper3Type : uint8_t { CNROM_MAPPER3 = 2, CNROM_MAPPER185 };
enum Mapper70Type : uint8_t { LATCH_MAPPER70 = 2, LATCH_MAPPER152 };
enum Mapper112Type : uint8_t { REGISTERS_MAPPER112 = 2, REGISTERS_MAPPER193 };
enum Mapper177Type : uint8_t { MAPPER177_PLAIN = 2, MAPPER177_AT_5000 = 3 };       // database variants
enum Mapper178Type : uint8_t { MAPPER178_PLAIN = 2, MAPPER178_ALSO_AT_8000 = 3 };  // likewise
void mapper3_init();
void mapper7_init();
void mapper11_init();
void mapper13_init();
void mapper34_init();
void mapper38_init();
void mapper41_init();
void mapper66_init();
void mapper70_init();
void mapper71_init();
void mapper79_init();
void mapper107_init();
void mapper112_init();
void mapper113_init();
void mapper120_init();
void mapper144_init();
void mapper156_init();
void mapper176_init();
void mapper177_init();
void mapper178_init();
void mapper186_init();
void mapper232_init();

// Konami
// A wiring is named after the address lines of the chip's low and high register-select pins.
enum Vrc2Type { VRC2B, VRC2A };
enum Vrc4Type { VRC4_A1_A2, VRC4_A1_A0, VRC4_A6_A7, VRC4_A3_A2, VRC4_A2_A3 };
enum Vrc6Type { VRC6_A0_A1, VRC6_A1_A0 };
enum Vrc7Type { VRC7A, VRC7B };
void vrc1_init();
void vrc2_init();
void vrc3_init();
void vrc4_init();
void vrc6_init();
void vrc7_init();

// Sunsoft, Taito, Tengen, TXC and others
enum SunsoftType { SUNSOFT1 = 2, SUNSOFT2, SUNSOFT2_SINGLE_SCREEN, SUNSOFT3, SUNSOFT4, FME7 };
enum TaitoType { TC0190 = 2, X1005 = 4, X1005_SINGLE_SCREEN, X1017 };
enum Rambo1Type { RAMBO1 = 3, RAMBO1_CIRAM_SELECT };
enum TxsromType { TXSROM_BATTERY = 2, TXSROM, TQROM };
enum TxcType { TXC_MMC3 = 2, TXC_132, TXC_172, TXC_173 };
enum UxromType { UXROM = 2, UN1ROM, UXROM_UPPER, UXROM_NO_CONFLICT };
void sunsoft_init();
void fme7_init();
void taito_init();
void rambo1_init();
void txsrom_init();
void txc_init();
void uxrom_init();
void mapper15_init();
void mapper99_init();
void mapper108_init();
