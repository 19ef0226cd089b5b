#pragma once

// The set-up of every board. A family's set-up finds in board_type which member it is to be.

// Nintendo's memory controllers (the MMC3 itself is in cartridge/mmc3.h)
void mmc1_init();

// MMC3 clones

// Namco and Bandai

// Irem, Jaleco, Kaiser and Sachen

// Latches and register files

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
