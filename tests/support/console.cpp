/*
 * Lets tests use the whole emulator through a few calls. A cartridge image is built in memory,
 * written to disk and loaded by the emulator's own loader; a reset then puts small handlers and a
 * program into RAM, from where bus accesses, cycles or whole frames drive the machine. The
 * emulator is a set of globals that is started once per process and used again by each boot, so a
 * boot has to come before the other calls that touch the machine.
 */
#include "support/console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "cartridge/mapper.h"
#include "core/apu.h"
#include "frontend/gui.h"
#include "output/video.h"
#include "platform/headless/headless.h"
#include "state/slots.h"
#include "util/bytes.h"

namespace {

// Aborts the whole test program, because no later test could work without a running machine.
void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "the test console cannot %s\n", what);
    std::abort();
}

void start_emulator() {
    // Once a cartridge is loaded the ROM is no longer empty, so the start happens only on the
    // first boot. The settings are read first, or they would replace the scale and mode chosen
    // here.
    if (!prg_rom.empty()) return;
    headless_load_settings();
    video_settings.scale = 1;
    base_folder = test_folder();
    require(machine_init("") == 0, "start");
}

void load_cartridge(const std::string& path, ModeSetting mode) {
    general_settings.mode = mode;
    // Resets by hand what an earlier test may have left in these globals.
    machine_quit_request = 0;
    apu_dmc_jump = {};
    apu_dmc_last_load = 0;
    require(cart_load_ines(path) == 0, "load its cartridge");
}

void start_cartridge(const TestCartridge& cartridge) {
    const std::string path = test_folder() + "/game.nes";
    write_file(path, ines_image(cartridge));
    load_cartridge(path, cartridge.mode);
    // Set after the load and before the reset, so that the board starts with the values that the
    // test asked for.
    cart_info.variant = cartridge.variant;
    cart_info.quirk = cartridge.quirk;
    if (cartridge.variant == VARIANT_MIRROR_HORIZONTAL) set_mirroring(MIRROR_HORIZONTAL);
    if (cartridge.variant == VARIANT_MIRROR_VERTICAL) set_mirroring(MIRROR_VERTICAL);
    reset(RESET_NEW_CARTRIDGE);
}

// Leaves the machine as it is between two instructions.
void settle() {
    cpu.cycle_budget = 0;
    apu_dmc.fetch_cycle = 0;
    cpu_bus_catch_up();
}

void set_vram_address(uint16_t address) {
    // Reading $2002 clears the PPU's write toggle, so that the next write to $2006 is taken as the
    // high byte.
    peek(0x2002);
    poke(0x2006, address >> 8);
    poke(0x2006, address & 0xFF);
}

std::string state_path() { return test_folder() + "/test.state"; }

}  // namespace

Bytes ines_image(const TestCartridge& cartridge) {
    const size_t prg_size = cartridge.prg_kb * KB;
    Bytes image(16 + prg_size + cartridge.chr_kb * KB);
    std::copy_n("NES\x1A", 4, image.begin());
    // The header counts PRG ROM in units of 16 KB and CHR ROM in units of 8 KB; 0 of the latter
    // means CHR RAM.
    image[4] = cartridge.prg_kb / 16;
    image[5] = cartridge.chr_kb / 8;
    // The low half of the mapper number goes here and the high half into the next byte: 69 is $45
    // and gives $50 and $40, plus the flags.
    image[6] = (cartridge.mapper << 4) | (cartridge.mirroring == MIRROR_VERTICAL ? 1 : 0)
               | (cartridge.battery ? 2 : 0) | (cartridge.mirroring == MIRROR_FOUR_SCREEN ? 8 : 0);
    image[7] = cartridge.mapper & 0xF0;

    uint8_t* bank = image.data() + 16;
    for (int number = 0; number < cartridge.prg_kb / 8; ++number, bank += 8 * KB) {
        std::fill_n(bank, 8 * KB, cartridge.prg_fill);
        bank[0] = number;
        // Every 8 KB bank carries the vectors at its end, so they are found at $FFFA whichever
        // bank the board maps there.
        uint8_t* vectors = bank + 0x1FFA;
        for (const uint16_t vector : {NMI_HANDLER, PROGRAM_START, IRQ_HANDLER}) {
            *vectors++ = vector & 0xFF;
            *vectors++ = vector >> 8;
        }
    }
    for (int number = 0; number < cartridge.chr_kb; ++number, bank += KB) {
        std::fill_n(bank, KB, static_cast<uint8_t>(number));
        // Bank 300 is $12C: filled with $2C and ending in $01, from which chr_banks puts the
        // number together again.
        bank[KB - 1] = number >> 8;
    }
    // Comes last so that it replaces the numbered fill, and must not be longer than the CHR ROM.
    std::copy(cartridge.chr.begin(), cartridge.chr.end(), image.data() + 16 + prg_size);
    return image;
}

void boot(const TestCartridge& cartridge) {
    start_emulator();
    // The release comes before the removal, since giving up a cartridge can write its battery
    // file, and the new game would then start with the old RAM.
    cart_release();
    std::remove((test_folder() + "/game.prb").c_str());
    start_cartridge(cartridge);
}

void reboot(const TestCartridge& cartridge) {
    start_emulator();
    start_cartridge(cartridge);
}

void boot_file(const std::string& path, ModeSetting mode) {
    start_emulator();
    load_cartridge(path, mode);
    // Calls the machine's reset directly, because reset() would put the test program and its
    // handlers into the image's RAM.
    require(machine_reset(RESET_NEW_CARTRIDGE) == 0, "reset");
}

void reset(ResetKind kind) {
    require(machine_reset(kind) == 0, "reset");
    // Bit 6 of $4017 inhibits the frame IRQ. Both copies are set, so that no write remains to be
    // applied.
    apu_frame_write.applied = apu_frame_write.written = 0x40;
    put_ram(NMI_COUNT, {0, 0});
    put_ram(NMI_HANDLER, {0xE6, NMI_COUNT, 0x40});  // INC, RTI
    put_ram(IRQ_HANDLER, {0xE6, IRQ_COUNT, 0x40});
    load_program({});
}

void put_ram(uint16_t address, const Bytes& bytes) {
    for (const uint8_t byte : bytes) cpu_ram[address++] = byte;
}

void load_program(const Bytes& code) {
    const uint16_t end = PROGRAM_START + code.size();
    put_ram(PROGRAM_START, code);
    // A JMP to itself. Ten bytes of code put it at $040A as 4C 0A 04; with no code at all it
    // stands at PROGRAM_START.
    put_ram(end, {0x4C, static_cast<uint8_t>(end), static_cast<uint8_t>(end >> 8)});
    cpu.pc = PROGRAM_START;
}

uint8_t peek(uint16_t address) {
    const uint8_t value = cpu_bus_read(address);
    settle();
    return value;
}

void poke(uint16_t address, uint8_t value) {
    cpu_bus_write(address, value);
    settle();
}

void poke(const BusWrites& writes) {
    for (const BusWrite& write : writes) poke(write.address, write.value);
}

uint8_t vram_peek(uint16_t address) {
    set_vram_address(address);
    const uint8_t first = peek(0x2007);
    // Below $3F00 a read of $2007 returns what the previous one fetched, so the value arrives with
    // the second read. The palette answers at once.
    return address >= 0x3F00 ? first : peek(0x2007);
}

void vram_poke(uint16_t address, uint8_t value) { vram_fill(address, 1, value); }

void vram_fill(uint16_t address, int count, uint8_t value) {
    set_vram_address(address);
    for (int i = 0; i < count; ++i) poke(0x2007, value);
}

void run_cycles(int count) {
    for (int i = 0; i < count; ++i) {
        cpu_tick();
        cpu.cycle_budget = 0;
    }
    settle();
}

int cycles_until(const std::function<bool()>& done, int limit) {
    // Asks before the first cycle and again after the last, so the result is 0 when the condition
    // already holds, and `limit` itself is still a success.
    for (int cycles = 0; cycles <= limit; ++cycles) {
        if (done()) return cycles;
        if (cycles < limit) run_cycles(1);
    }
    return -1;
}

bool mapper_irq() { return cpu_irq.level & IRQ_MAPPER; }
int cycles_until_irq(int limit) { return cycles_until(mapper_irq, limit); }

void run_to(int visible_line, int dot) {
    const int frame = machine_timing.lines_per_frame * DOTS_PER_LINE;
    const int target = (visible_line + machine_timing.vblank_lines + 1) * DOTS_PER_LINE + dot;
    const auto dots_ahead = [&] { return (target - ppu.line * DOTS_PER_LINE - ppu.dot + frame) % frame; };
    for (int ahead = dots_ahead(); ahead > 0;) {
        run_cycles(std::max(1, ahead / 24));  // a cycle may be five, with a DMC fetch
        const int before = std::exchange(ahead, dots_ahead());
        // Stepping past the target wraps the distance to almost a whole frame, so a growing
        // distance means arrival.
        if (ahead > before) break;
    }
}

void run_instructions(int count) {
    for (int i = 0; i < count; ++i) cpu_step_instruction();
    cpu_bus_catch_up();
}

void run_frames(int count) {
    for (int i = 0; i < count; ++i) machine_run_frame();
}

// Reads the number that ines_image puts at the start of each bank, so it only works for images
// that carry these numbers.
std::array<int, 4> prg_banks() { return {prg_page[0][0], prg_page[1][0], prg_page[2][0], prg_page[3][0]}; }

std::array<int, 8> chr_banks() {
    std::array<int, 8> banks{};
    for (unsigned i = 0; i < banks.size(); ++i) {
        // CHR RAM has no numbers in it, so there the banking code is asked instead.
        banks[i] = mapper_state.chr_is_ram ? chr_bank_at(i) : chr_page[i][0] | (chr_page[i][KB - 1] << 8);
    }
    return banks;
}

std::array<int, 4> nametable_pages() {
    std::array<int, 4> pages{-1, -1, -1, -1};
    for (size_t window = 0; window < pages.size(); ++window) {
        for (int page = 0; page < 4; ++page) {
            if (nametable_page[window] == &ciram[page * KB]) pages[window] = page;
        }
    }
    return pages;
}

// An empty result means that the save failed.
Bytes save_state() { return state_save_file(state_path()) == 0 ? read_file(state_path()) : Bytes{}; }

int load_state(const Bytes& file) {
    write_file(state_path(), file);
    return state_load_file(state_path());
}

size_t board_block_offset() {
    // With 8 KB of battery RAM and CHR ROM, the block starts at 16271 + 8192 + 8 + 4 = 24475.
    const size_t prg_ram_block = prg_ram.empty() ? 0 : prg_ram.size() + 8 + (battery_ram ? 4 : 0);
    return 16271 + prg_ram_block + (mapper_state.chr_is_ram ? chr_data.size() : 0);
}

bool windows_are_inside_their_memory() {
    const auto holds = [](const Buffer<uint8_t>& memory, const uint8_t* window, size_t size) {
        // Testing the first and the last byte against the same memory also catches a window that
        // begins inside and runs over the end.
        return memory.contains(window) && memory.contains(window + size - 1);
    };
    const auto is_prg = [&](const uint8_t* window) {
        return holds(prg_rom, window, 8 * KB) || holds(prg_ram, window, 8 * KB);
    };
    const auto is_ppu_memory = [&](const uint8_t* window) {
        const auto in = [window](std::span<const std::byte> record) {
            const auto* first = reinterpret_cast<const std::byte*>(window);
            return first >= record.data() && first + KB <= record.data() + record.size();
        };
        return holds(chr_data, window, KB) || in(bytes_of(ciram)) || in(mapper_state.board_regs);
    };
    return std::all_of(prg_page.begin(), prg_page.end(), is_prg) && (prg_ram.empty() || is_prg(prg_ram_page))
           && std::all_of(chr_page.begin(), chr_page.end(), is_ppu_memory)
           && std::all_of(nametable_page.begin(), nametable_page.end(), is_ppu_memory);
}

Bytes state_as_version1(Bytes file, size_t offset, size_t count) {
    file.at(0) = 1;
    // The place is worked out from the running cartridge, so `file` has to be a state of that same
    // cartridge.
    const auto added = file.begin() + static_cast<ptrdiff_t>(board_block_offset() + offset);
    file.erase(added, added + static_cast<ptrdiff_t>(count));
    return file;
}
