/*
 * Tests the CPU one instruction at a time: results and flags, cycles, bus accesses, interrupt
 * polling, DMA and resets. The fixture boots a console and hooks its board, so that a cycle raises
 * a shared counter and then calls on_cycle, while cartridge accesses are appended to a string.
 * step() clears the counter and the string first, so cycle numbers are relative to the step. Tests
 * use on_cycle to raise an interrupt or start a DMC fetch in a chosen cycle, then look at the
 * cycles taken or the instructions that still run before a handler.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "core/apu.h"
#include "core/ports.h"
#include "support/console.h"

namespace {

// The flags hold just C, Z, V and N; I, D and the stack pointer are outside the comparison.
struct Registers {
    uint8_t a, x, y, flags;
    bool operator==(const Registers&) const = default;
};

// GoogleTest finds this by its name and uses it in failure messages. The unary plus turns the
// bytes into numbers, which would otherwise print as characters.
void PrintTo(const Registers& r, std::ostream* out) {
    *out << std::hex << "A=" << +r.a << " X=" << +r.x << " Y=" << +r.y << " P=" << +r.flags;
}

constexpr uint8_t C = FLAG_C, Z = FLAG_Z, V = FLAG_V, N = FLAG_N;

// Every cycle and every access to $4018-$FFFF, as a board sees them.
int cycles;
std::string accesses;
std::function<void()> on_cycle;

// A negative value means that there is none to show: a read gives "r6011 " and a write "w6011=07
// ". The trailing space separates entries, and the expected strings in the tests include it.
void note(char kind, uint16_t address, int value = -1) {
    char text[32];
    std::snprintf(text, sizeof text, value < 0 ? "%c%04X " : "%c%04X=%02X ", kind, address, value);
    accesses += text;
}

class Cpu : public testing::Test {
protected:
    void SetUp() override { start(); }

    // Static and apart from SetUp so that a test can begin again with a fresh console for each of
    // its cases.
    static void start(ModeSetting mode = MODE_NTSC) {
        boot({.mode = mode});
        on_cycle = [] {};
        // Counts before calling, so on_cycle sees the first cycle of a step as 1.
        mapper_hooks.cpu_cycle = [] { ++cycles, on_cycle(); };
        // The hook's result is what the CPU reads, so the value must be passed on after it is
        // noted.
        mapper_hooks.cpu_read = [](uint16_t address, uint8_t value) { return note('r', address), value; };
        mapper_hooks.cpu_write = [](uint16_t address, uint8_t value) { note('w', address, value); };
        cart_info.hook_low_writes = 1;
    }

    static void set(const Registers& r) {
        cpu.a = r.a, cpu.x = r.x, cpu.y = r.y;
        // Each flag field holds its own bit of the status byte rather than 0 or 1, which lets the
        // tests join them with a plain OR.
        cpu.c = r.flags & C, cpu.z = r.flags & Z, cpu.v = r.flags & V, cpu.n = r.flags & N;
    }

    // Returns the cycles taken.
    static int step(int instructions = 1) {
        // Cleared before running and not after, so that both can still be read once the step is
        // over.
        cycles = 0;
        accesses.clear();
        run_instructions(instructions);
        return cycles;
    }

    static int run(const Bytes& code, int instructions = 1) {
        load_program(code);
        return step(instructions);
    }

    static void irq_in_cycle(int cycle) {
        // The line stays raised once set. The hook stays as well, and would fire again in the same
        // cycle of a later step if it were not replaced.
        on_cycle = [cycle] { cpu_irq.level |= cycles == cycle ? IRQ_MAPPER : 0; };
    }

    // How many more instructions run before the handler is entered.
    static int instructions_before(uint16_t handler) {
        // Drops the hook, as each step counts its cycles from 0 and an interrupt would otherwise
        // be raised again.
        on_cycle = [] {};
        int count = 0;
        // Entering a handler takes a step of its own, so 0 means that the very next step enters
        // it. The count stops at 9, which the tests read as never.
        for (step(); cpu.pc != handler && count < 9; step()) ++count;
        return count;
    }
};

constexpr uint8_t CLI = 0x58, SEI = 0x78, NOP = 0xEA;

TEST_F(Cpu, Results) {
    // Fields left out are 0, and flags left out are expected clear. RRA, for example, rotates 5 to
    // 2 with carry out, then adds 1 + 2 + 1 = 4. ARR takes C from bit 6 of its result and V from
    // bits 6 and 5 being different: $C0 sets both, $20 only V.
    const struct {
        const char* what;
        Bytes code;  // memory operands are at $10
        Registers before;
        uint8_t memory;
        Registers after;
        uint8_t memory_after;
    } cases[] = {
        {"ADC overflows", {0x69, 0x50}, {0x50}, 0, {0xA0, 0, 0, N | V}},
        {"ADC carries", {0x69, 0xFF}, {0, 0, 0, C}, 0, {0, 0, 0, Z | C}},
        {"SBC borrows", {0xE9, 0xB0}, {0x50, 0, 0, C}, 0, {0xA0, 0, 0, N | V}},
        {"SBC's twin", {0xEB, 1}, {3}, 0, {1, 0, 0, C}},
        {"CMP", {0xC9, 6}, {5}, 0, {5, 0, 0, N}},
        {"CPX", {0xE0, 6}, {0, 6}, 0, {0, 6, 0, Z | C}},
        {"CPY", {0xC4, 0x10}, {0, 0, 7}, 6, {0, 0, 7, C}, 6},
        {"BIT", {0x24, 0x10}, {0x0F}, 0xC0, {0x0F, 0, 0, N | V | Z}, 0xC0},
        {"EOR", {0x49, 0xFF}, {0x0F}, 0, {0xF0, 0, 0, N}},
        {"ROL A", {0x2A}, {0x80, 0, 0, C}, 0, {1, 0, 0, C}},
        {"ROR", {0x66, 0x10}, {0, 0, 0, C}, 2, {0, 0, 0, N}, 0x81},
        {"DEY", {0x88}, {}, 0, {0, 0, 0xFF, N}},
        {"TSX", {0xBA}, {}, 0, {0, 0xFD, 0, N}},
        {"zero page wraps", {0xB6, 0x20}, {0, 0, 0xF0}, 9, {0, 9, 0xF0}, 9},
        {"SLO", {0x07, 0x10}, {1}, 0x81, {3, 0, 0, C}, 2},
        {"RLA", {0x27, 0x10}, {0x0F, 0, 0, C}, 0x42, {5}, 0x85},
        {"SRE", {0x47, 0x10}, {0xFF}, 3, {0xFE, 0, 0, N | C}, 1},
        {"RRA", {0x67, 0x10}, {1}, 5, {4}, 2},
        {"DCP", {0xC7, 0x10}, {4}, 5, {4, 0, 0, Z | C}, 4},
        {"ISC", {0xE7, 0x10}, {9, 0, 0, C}, 1, {7, 0, 0, C}, 2},
        {"SAX", {0x87, 0x10}, {0x3C, 0x0F}, 0, {0x3C, 0x0F}, 0x0C},
        {"LAX", {0xA7, 0x10}, {}, 0x80, {0x80, 0x80, 0, N}, 0x80},
        {"ANC", {0x0B, 0x81}, {0xF0}, 0, {0x80, 0, 0, N | C}},
        {"ALR", {0x4B, 0x83}, {0xFF}, 0, {0x41, 0, 0, C}},
        {"ARR", {0x6B, 0x80}, {0xFF, 0, 0, C}, 0, {0xC0, 0, 0, N | V | C}},
        {"ARR, bit 5", {0x6B, 0x41}, {0xFF}, 0, {0x20, 0, 0, V}},
        {"XAA", {0x8B, 0xF0}, {0, 0x8F}, 0, {0x80, 0x8F}},
        {"AXS", {0xCB, 2}, {0x0F, 0x35}, 0, {0x0F, 3, 0, C}},
        {"LAS", {0xBB, 0x10, 0}, {}, 0x0F, {0x0D, 0x0D}, 0x0F},
        {"SHA", {0x9F, 0x10, 0}, {0xFF, 0xFE}, 0, {0xFF, 0xFE}, 6},
        {"SHY across a page lands in page 0", {0x9C, 0xFF, 2}, {0, 0x11, 0xFF}, 0, {0, 0x11, 0xFF}, 3},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        set(test.before);
        // TSX and LAS depend on this value: LAS gives $0F & $FD = $0D.
        cpu.sp = 0xFD;
        cpu.d = FLAG_D;  // which arithmetic ignores
        cpu_ram[0x10] = test.memory;
        run(test.code);
        EXPECT_EQ((Registers{cpu.a, cpu.x, cpu.y, static_cast<uint8_t>(cpu.c | cpu.z | cpu.v | cpu.n)}),
                  test.after);
        EXPECT_EQ(cpu_ram[0x10], test.memory_after);
        EXPECT_EQ(cpu.pc, PROGRAM_START + test.code.size());
    }
}

// In the columns 1, 3, 5, 7... the opcode's bits name the mode and the kind of access, so the expected
// cycles and lengths follow from a rule and not from a table like the CPU's own.
TEST_F(Cpu, CyclesAndLengthsOfTheRegularOpcodes) {
    constexpr struct {
        int length, read, write, modify;
        bool indexed;
    } modes[] = {{2, 6, 6, 8},       {2, 3, 3, 5}, {2, 2, 2, 2},       {3, 4, 4, 6},
                 {2, 5, 6, 8, true}, {2, 4, 4, 6}, {3, 4, 5, 7, true}, {3, 4, 5, 7, true}};
    for (unsigned opcode = 1; opcode < 256; opcode += 2) {
        // Bits 2 to 4 pick the addressing mode and bits 5 to 7 the operation, where 4 stores and 5
        // loads. For $BD the mode is 7 and the operation 5: a read of 3 bytes in 4 cycles, or 5
        // when it crosses a page.
        const auto& mode = modes[(opcode >> 2) & 7];
        const bool writes = opcode >> 5 == 4;
        const bool modifies = (opcode & 2) && !writes && opcode >> 5 != 5;
        for (const bool crossing : {false, true}) {
            SCOPED_TRACE(testing::Message() << std::hex << opcode << (crossing ? " crossing" : ""));
            // With $F0, $0220 becomes $0310, in another page. In zero page $20 + $F0 wraps to $10,
            // so the pointer is needed there as well as at $20.
            cpu.x = cpu.y = crossing ? 0xF0 : 0;
            // Written again each time, since the stores and modifying opcodes of earlier rounds
            // may have changed these bytes.
            put_ram(0x10, {0x20, 2});
            put_ram(0x20, {0x20, 2});
            // Stores and modifying opcodes take the same time with or without a crossing; only
            // indexed reads pay the extra cycle.
            const int expected = writes     ? mode.write
                                 : modifies ? mode.modify
                                            : mode.read + (crossing && mode.indexed);
            EXPECT_EQ(run({static_cast<uint8_t>(opcode), 0x20, 2}), expected);
            EXPECT_EQ(cpu.pc, PROGRAM_START + mode.length);
        }
    }
}

TEST_F(Cpu, BusPatterns) {
    // A crossing first reads the address without the carry: $60FF + 1 reads $6000 and then $6100.
    // Modifying opcodes write the old value before the new one. The branch by $F0 goes back 16
    // bytes from $0402 to $03F2, in another page.
    const struct {
        Bytes code;
        int cycles;
        const char* accesses;
    } cases[] = {
        {{0xBD, 0x10, 0x60}, 4, "r6011 "},                          // LDA a,X
        {{0xBD, 0xFF, 0x60}, 5, "r6000 r6100 "},                    // across a page
        {{0x9D, 0x10, 0x60}, 5, "r6011 w6011=07 "},                 // STA a,X
        {{0x99, 0xFF, 0x60}, 5, "r6001 w6101=07 "},                 // STA a,Y
        {{0xEE, 0x20, 0x60}, 6, "r6020 w6020=00 w6020=01 "},        // INC a
        {{0xDE, 0x30, 0x60}, 7, "r6031 r6031 w6031=00 w6031=FF "},  // DEC a,X
        {{0xB1, 0xFF}, 6, "r6200 r6300 "},                          // LDA (z),Y with the pointer wrapping
        {{0xD3, 0x20}, 8, "r6402 w6402=00 w6402=FF "},              // DCP (z),Y
        {{0x6C, 0xFF, 0x60}, 5, "r60FF r6000 "},                    // JMP (a) stays in its page
        {{0x0C, 0x00, 0x60}, 4, ""},                                // NOP a
        {{0x1C, 0xFF, 0x60}, 5, "r6000 r6100 "},                    // NOP a,X
        {{0x48}, 3, ""},
        {{0x68}, 4, ""},
        {{0x20, 0, 4}, 6, ""},
        {{0x60}, 6, ""},
        {{0x00}, 7, ""},
        {{0x40}, 6, ""},
        {{0xB0, 0x10}, 2, ""},
        {{0x90, 0x10}, 3, ""},
        {{0x90, 0xF0}, 4, ""},  // branches: not taken, near, far
    };
    // The pointer at $FF takes its high byte from $00, not $0100: $62FE + 2 = $6300, after a read
    // of $6200.
    put_ram(0xFF, {0xFE});
    put_ram(0x00, {0x62});
    put_ram(0x20, {0x00, 0x64});
    for (const auto& test : cases) {
        // Also clears the carry, on which the branch rows depend: BCS must not be taken and BCC
        // must.
        SCOPED_TRACE(testing::PrintToString(test.code));
        set({7, 1, 2});
        EXPECT_EQ(run(test.code), test.cycles);
        EXPECT_EQ(accesses, test.accesses);
    }
}

TEST_F(Cpu, AbsoluteStoreTakesFourCyclesFromCartridgeRam) {
    poke({{0x6000, 0x8D}, {0x6001, 0x10}, {0x6002, 0x00}});
    // Set by hand, because load_program would put the code in the console's own RAM.
    cpu.pc = 0x6000;
    EXPECT_EQ(step(), 4);
}

TEST_F(Cpu, AddressMap) {
    // $1801 is a mirror of $0001, and the byte written to $4020 is expected at $6020.
    poke({{0x1801, 0x5A}, {0x4020, 0x33}});
    EXPECT_EQ(peek(0x6020), 0x33);
    EXPECT_EQ(peek(0x0001), 0x5A);
    // The read before this one left $5A on the bus, and nothing drives it at this address.
    EXPECT_EQ(peek(0x4000), 0x5A) << "open bus";
    cycles = 0;
    EXPECT_EQ(peek(0x4014), 0x5A) << "open bus";
    EXPECT_EQ(cycles, 0) << "in no cycle at all";
    cpu.prg_ram_readable = cpu.prg_ram_writable = 0;
    accesses.clear();
    poke(0x6020, 0);
    EXPECT_EQ(accesses, "w6020=00 ") << "the board sees what the RAM does not";
    EXPECT_EQ(peek(0x6020), 0x5A);
    EXPECT_EQ(cpu_prg_ram[0x20], 0x33);
}

// Most accesses take effect at the end of their cycle, after the PPU, the APU and the board have run it.
TEST_F(Cpu, WhichAccessesLandBeforeTheirCycle) {
    const auto board_saw = [](const char* access) { return accesses.find(access) != std::string::npos; };
    const struct {
        const char* what;
        std::function<void()> access;
        std::function<bool()> landed;
        bool before;
    } cases[] = {
        {"a board register", [] { poke(0x8000, 1); }, [&] { return board_saw("w8000=01"); }, true},
        {"cartridge RAM", [] { poke(0x6000, 1); }, [&] { return board_saw("w6000=01"); }, false},
        {"the scroll", [] { poke(0x2005, 5); }, [] { return ppu.fine_x == 5; }, true},
        {"the VRAM address", [] { poke(0x2006, 0x3F); }, [] { return (ppu.t >> 8) == 0x3F; }, false},
        {"the APU enables", [] { poke(0x4015, 0x0F); }, [] { return (apu_status & 0x0F) == 0x0F; }, true},
        {"an APU register", [] { poke(0x4008, 0x7F); },
         [] { return apu_triangle.linear_reload_value == 0x7F; }, false},
        {"the APU status, which acknowledges the frame IRQ", [] { peek(0x4015); },
         [] { return !(cpu_irq.level & IRQ_FRAME_COUNTER); }, true},
        {"a pad", [] { peek(0x4016); }, [] { return port1.read_index == 1; }, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        start();
        // Prepares all the cases at once: the strobe puts the pad's read index back to 0, and the
        // write to $4017 starts a sequence that raises the frame IRQ for the status case to
        // acknowledge.
        poke({{0x4016, 1}, {0x4016, 0}, {0x4017, 0}});
        ASSERT_GT(cycles_until([] { return cpu_irq.level & IRQ_FRAME_COUNTER; }, 30'000), 0);
        // Resets the write toggle, so that the next write to $2005 sets fine X and the next to
        // $2006 the high byte.
        peek(0x2002);
        accesses.clear();
        std::optional<bool> landed;
        // Keeps the answer from the first cycle and ignores later ones. Without any cycle it stays
        // empty, which equals neither true nor false, and the check fails.
        on_cycle = [&] { landed = landed.value_or(test.landed()); };
        test.access();
        // The hook refers to locals of this round, so it must go before they do.
        on_cycle = [] {};
        EXPECT_EQ(landed, test.before);
        EXPECT_TRUE(test.landed());
    }
}

TEST_F(Cpu, ThePollSeesTheIFlagOneInstructionLate) {
    cpu_irq_raise(IRQ_MAPPER);
    load_program({CLI, NOP, NOP});
    // The two are CLI itself and one NOP, since the poll in CLI still sees the old flag.
    EXPECT_EQ(instructions_before(IRQ_HANDLER), 2);
    EXPECT_EQ(instructions_before(IRQ_HANDLER), 2) << "RTI unmasks at once";

    load_program({CLI, SEI, NOP});
    EXPECT_EQ(instructions_before(IRQ_HANDLER), 2) << "one IRQ gets past SEI";
    EXPECT_EQ(cpu_ram[0x101 + cpu.sp] & (FLAG_I | FLAG_B), FLAG_I);
    EXPECT_EQ(instructions_before(IRQ_HANDLER), 9);
}

TEST_F(Cpu, WhenAnIrqIsTaken) {
    const struct {
        const char* what;
        Bytes code;
        int cycle;
        int further_instructions;
    } cases[] = {
        {"before the last cycle", {0xA5, 0}, 2, 0},
        {"in the last cycle", {0xA5, 0}, 3, 1},
        {"a taken branch, first cycle", {0x90, 0}, 1, 0},
        {"a taken branch does not poll again", {0x90, 0}, 2, 1},
        {"unless it crosses a page", {0x90, 0xF0}, 2, 0},
        {"during OAM DMA", {0x8D, 0x14, 0x40}, 100, 1},
        {"in the write that starts it", {0x8D, 0x14, 0x40}, 4, 1},
        {"before that write", {0x8D, 0x14, 0x40}, 3, 0},
    };
    for (const auto& test : cases) {
        start();
        // Where the branch by $F0 lands, $0402 - $10 = $03F2; the NOPs give it something harmless
        // to run.
        put_ram(0x3F2, {NOP, NOP});
        run({CLI, NOP}, 2);
        // Set only after CLI and NOP have run, as it would otherwise fire in them.
        irq_in_cycle(test.cycle);
        run(test.code);
        EXPECT_EQ(instructions_before(IRQ_HANDLER), test.further_instructions) << test.what;
    }
}

TEST_F(Cpu, NmiTakesOverABrkUntilItPushesTheStatus) {
    // BRK pushes the status in its cycle 5. An NMI in cycle 4 still takes over the vector and is
    // used up by that; one in cycle 5 is too late and follows after one instruction of the IRQ
    // handler.
    for (const int cycle : {4, 5}) {
        start();
        on_cycle = [cycle] { cpu_nmi.level |= cycles == cycle; };
        run({0x00});
        EXPECT_EQ(cpu.pc, cycle == 4 ? NMI_HANDLER : IRQ_HANDLER);
        EXPECT_TRUE(cpu_ram[0x101 + cpu.sp] & FLAG_B);
        EXPECT_EQ(instructions_before(NMI_HANDLER), cycle == 4 ? 9 : 1);
    }
}

TEST_F(Cpu, AnNmiDuringATakenBranchWaitsAnInstruction) {
    for (const int cycle : {1, 2}) {
        start();
        // As with an IRQ, cycle 1 is in time for the poll and cycle 2 is not, so the expected
        // count is the cycle less one.
        on_cycle = [cycle] { cpu_nmi.level |= cycles == cycle; };
        run({0x90, 0});  // BCC to the next instruction
        EXPECT_EQ(instructions_before(NMI_HANDLER), cycle - 1) << "raised in cycle " << cycle;
    }
}

TEST_F(Cpu, OamDma) {
    const Bytes dma{0x8D, 0x14, 0x40};
    cpu.a = 2;
    cpu_ram[0x205] = 0x12;
    // Copying starts at OAM byte 4, so source byte 5 lands in byte 9. The address wraps, so OAM
    // byte 2 comes from source byte $FE, and being an attribute byte it loses bits 2 to 4.
    poke(0x2003, 4);
    // Set before each run because the length depends on the parity of the cycle in which the DMA
    // starts.
    cpu.odd_cycle = 0;
    EXPECT_EQ(run(dma), 4 + 514);
    EXPECT_EQ(ppu_oam[9], 0x12);
    EXPECT_EQ(ppu_oam[2], 0xE3);
    cpu.odd_cycle = 1;
    EXPECT_EQ(run(dma), 4 + 513);

    start(MODE_PAL);
    cpu.odd_cycle = 0;
    // The same parity costs 514 cycles on NTSC.
    EXPECT_EQ(run(dma), 4 + 513);
}

TEST_F(Cpu, CyclesThatADmcFetchSteals) {
    const struct {
        const char* what;
        Bytes code;
        int fetch_cycle;
        int cycles;
    } cases[] = {
        {"a read", {0xAD, 0, 0}, 4, 4 + 4},
        {"an absolute store", {0x8D, 0, 0}, 4, 4 + 3},
        {"OAM DMA", {0x8D, 0x14, 0x40}, 100, 4 + 513 + 2},
        {"its third last cycle", {0x8D, 0x14, 0x40}, 4 + 509, 4 + 513 + 1},
        {"its last cycle", {0x8D, 0x14, 0x40}, 4 + 513, 4 + 513 + 3},
    };
    for (const auto& test : cases) {
        start();
        // The shortest sample, a single byte, so that one fetch is all there is.
        poke(0x4013, 0);
        cpu.odd_cycle = 1;
        on_cycle = [&test] {
            // Written straight to the APU, as a bus write would run a cycle of its own. The fetch
            // follows in the next cycle, hence the minus one.
            if (cycles == test.fetch_cycle - 1) apu_register_write(0x4015, 0x10);
        };
        EXPECT_EQ(run(test.code), test.cycles) << test.what;
    }
}

TEST_F(Cpu, ResetKinds) {
    EXPECT_EQ((Bytes{cpu_ram[4], cpu_ram[7], cpu_ram[8], cpu_ram[9], cpu_ram[10], cpu_ram[15]}),
              (Bytes{0xFF, 0xFF, 0xF7, 0xEF, 0xDF, 0xBF}));
    run({0xA9, 0x42, 0x85, 0x08, 0x8D, 0x00, 0x60, CLI}, 4);
    reset(RESET_SOFT);
    EXPECT_EQ((Bytes{cpu.a, cpu.sp, cpu.i, cpu_ram[8], cpu_prg_ram[0]}),
              (Bytes{0x42, 0xFA, FLAG_I, 0x42, 0x42}));
    ASSERT_EQ(machine_reset(RESET_HARD), 0);
    EXPECT_EQ((Bytes{cpu.a, cpu.sp, cpu.i, cpu_ram[8], cpu_prg_ram[0]}), (Bytes{0, 0xFD, FLAG_I, 0xF7, 0}));
    EXPECT_EQ(cpu.pc, PROGRAM_START);

    boot({.mapper = 143});  // with this board, power-on leaves byte 4 clear
    EXPECT_EQ(cpu_ram[4], 0);
}

// The NOP puts the halting opcode at $0401, so the message shows the address of the opcode itself.
// The frame count stays 0 because the frame is abandoned and not completed.
TEST_F(Cpu, HaltingOpcodeEndsTheFrameAndAsksToQuit) {
    load_program({NOP, 0x92});
    testing::internal::CaptureStderr();
    run_frames(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Alert: PC = 0401, CODEOP = 92 \n");
    EXPECT_TRUE(machine_quit_request);
    EXPECT_EQ(ppu.frame_count, 0U);
}

}  // namespace
