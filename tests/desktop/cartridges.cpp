#include "desktop/cartridges.h"

namespace {

constexpr uint16_t PRG_START = 0xC000;  // 16 KB of PRG ROM, seen at $8000 and again at $C000
constexpr size_t PRG_SIZE = 16 * 1024;
constexpr size_t CHR_SIZE = 8 * 1024;

// A few 6502 instructions, enough for the program below.
struct Program {
    std::vector<uint8_t> bytes;

    [[nodiscard]] uint16_t here() const { return static_cast<uint16_t>(PRG_START + bytes.size()); }
    void emit(std::initializer_list<uint8_t> code) { bytes.insert(bytes.end(), code); }
    void absolute(uint8_t opcode, uint16_t address) {
        emit({opcode, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8)});
    }
    void branch_back(uint8_t opcode, uint16_t target) {
        emit({opcode, static_cast<uint8_t>(target - (here() + 2))});
    }
    void lda(uint8_t value) { emit({0xA9, value}); }
    void sta(uint16_t address) { absolute(0x8D, address); }
    void ldx(uint8_t value) { emit({0xA2, value}); }
    void stx(uint16_t address) { absolute(0x8E, address); }
};

constexpr uint16_t PPU_MASK = 0x2001, PPU_STATUS = 0x2002, PPU_ADDRESS = 0x2006, PPU_DATA = 0x2007;
constexpr uint16_t PRG_RAM = 0x6000;

}  // namespace

std::vector<uint8_t> backdrop_cartridge(uint8_t colour, uint8_t remembered) {
    Program program;
    program.emit({0x78, 0xD8, 0xA2, 0xFF, 0x9A});  // sei, cld, ldx #$FF, txs
    // Two VBlanks go by before the PPU takes writes.
    for (int vblank = 0; vblank < 2; ++vblank) {
        const uint16_t wait = program.here();
        program.absolute(0x2C, PPU_STATUS);  // bit $2002
        program.branch_back(0x10, wait);     // bpl
    }
    // x := the colour, by the signature's first two letters: a mismatch branches past the ldx below,
    // the first one also past the second test (7 bytes).
    program.ldx(colour);
    for (size_t i = 0; i < 2; ++i) {
        program.absolute(0xAD, static_cast<uint16_t>(PRG_RAM + i));  // lda
        program.emit({0xC9, static_cast<uint8_t>(BATTERY_SIGNATURE[i]), 0xD0,
                      static_cast<uint8_t>(i == 0 ? 7 + 2 : 2)});  // cmp #, bne
    }
    program.ldx(remembered);
    for (size_t i = 0; i < BATTERY_SIGNATURE.size(); ++i) {
        program.lda(static_cast<uint8_t>(BATTERY_SIGNATURE[i]));
        program.sta(static_cast<uint16_t>(PRG_RAM + i));
    }
    // The backdrop, then the address back out of the palette so that the backdrop is what shows.
    program.lda(0x3F);
    program.sta(PPU_ADDRESS);
    program.lda(0x00);
    program.sta(PPU_ADDRESS);
    program.stx(PPU_DATA);
    program.lda(0x00);
    program.sta(PPU_ADDRESS);
    program.sta(PPU_ADDRESS);
    program.lda(0x08);  // the background on: blank tiles of colour 0
    program.sta(PPU_MASK);
    const uint16_t idle = program.here();
    program.absolute(0x4C, idle);  // jmp idle
    const uint16_t interrupt = program.here();
    program.emit({0x40});  // rti

    std::vector<uint8_t> image = {'N', 'E', 'S', 0x1A, 1, 1, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> prg = program.bytes;
    prg.resize(PRG_SIZE, 0xEA);
    // NMI, reset and IRQ vectors.
    const uint16_t vectors[] = {interrupt, PRG_START, interrupt};
    for (size_t i = 0; i < 3; ++i) {
        prg[PRG_SIZE - 6 + 2 * i] = static_cast<uint8_t>(vectors[i]);
        prg[PRG_SIZE - 5 + 2 * i] = static_cast<uint8_t>(vectors[i] >> 8);
    }
    image.insert(image.end(), prg.begin(), prg.end());
    image.resize(image.size() + CHR_SIZE, 0);
    return image;
}

std::vector<uint8_t> red_then_blue_cartridge() {
    constexpr uint8_t RED = 0x16, BLUE = 0x12;
    return backdrop_cartridge(RED, BLUE);
}

namespace {

bool covered(const Picture& picture, bool (*test)(Picture::Colour)) {
    const std::optional<Spot> spot = find_spot(picture, test);
    return spot && spot->pixels > picture.width * picture.height * 95 / 100;
}

}  // namespace

bool all_red(const Picture& picture) {
    return covered(picture, [](Picture::Colour c) { return c.red > 120 && c.green < 90 && c.blue < 90; });
}

bool all_blue(const Picture& picture) {
    return covered(picture, [](Picture::Colour c) { return c.blue > 120 && c.red < 90; });
}

std::vector<uint8_t> broken_cartridge() {
    constexpr std::string_view text = "Lantern Lake, second level: not drawn yet.\n";
    return {text.begin(), text.end()};
}

fs::path demo_cartridge() { return TOVAK_BINARY_DIR "/demo.nes"; }
