/*
 * Interprets the 6502 one instruction or one interrupt entry at a time, keeping the rest of the
 * machine in step through the bus. cpu_step_instruction polls the two interrupt lines, fetches an
 * opcode, charges its base cycles to the budget and hands over to execute. There an addressing
 * mode yields an address, and read, store or modify joins it to an operation that changes
 * registers and flags. Bus accesses run their own cycles, so the order of statements is timing.
 * Cycles without an access are ticked, and what the budget still holds is run at the end.
 */
#include "core/cpu.h"

#include <cstdio>

#include "cartridge/banking.h"
#include "cartridge/cartridge.h"
#include "core/apu.h"
#include "core/bus.h"
#include "core/machine.h"
#include "core/ppu.h"

CpuState cpu;
InterruptLine cpu_irq;
InterruptLine cpu_nmi;
std::array<uint8_t, 0x800> cpu_ram;
std::array<uint8_t, 0x2000> cpu_prg_ram;

namespace {

constexpr uint16_t STACK = 0x0100;
// Each vector is two bytes, low byte first: the NMI handler's address lies at $FFFA and $FFFB. BRK
// goes through the IRQ vector too.
constexpr uint16_t VECTOR_NMI = 0xFFFA;
constexpr uint16_t VECTOR_RESET = 0xFFFC;
constexpr uint16_t VECTOR_IRQ = 0xFFFE;

// Without page crossings and taken branches; 0 for the opcodes that halt.
// clang-format off
constexpr std::array<uint8_t, 256> cpu_base_cycles{
//  0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F
    7, 6, 0, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6,  // 0
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 1
    6, 6, 0, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6,  // 2
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 3
    6, 6, 0, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6,  // 4
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 5
    6, 6, 0, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6,  // 6
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // 7
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // 8
    2, 6, 0, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5,  // 9
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // A
    2, 5, 0, 5, 4, 4, 4, 4, 2, 4, 2, 4, 4, 4, 4, 4,  // B
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // C
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // D
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // E
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // F
};
// clang-format on

// --- Bytes, the stack and the status ---------------------------------------------------------------------

constexpr uint16_t word(uint8_t low, uint8_t high) { return low | (high << 8); }

// The low byte of `address` in the page of `base`: what the CPU has before it carries into the high byte.
constexpr uint16_t in_page_of(uint16_t base, unsigned address) { return (base & 0xFF00) | (address & 0xFF); }

// The program counter has moved on before the read's cycle runs, and wraps from $FFFF to $0000.
uint8_t fetch() { return cpu_bus_read(cpu.pc++); }

uint16_t fetch_word() {
    // The low byte needs a statement of its own: C++ leaves the order of a call's arguments open,
    // and two fetches inside one call could swap their cycles and their bytes.
    const uint8_t low = fetch();
    return word(low, fetch());
}

// A pointer's second byte never leaves the page of its first.
uint16_t read_pointer(uint16_t address) {
    // With the pointer at $10FF, the low byte comes from $10FF and the high byte from $1000, not
    // $1100.
    const uint8_t low = cpu_bus_read(address);
    return word(low, cpu_bus_read(in_page_of(address, address + 1)));
}

// The stack pointer names the next free byte, so a push writes first and then steps down, and a
// pull steps up first. Being 8 bits wide, it wraps from $00 to $FF and the address stays within
// $0100-$01FF.
void push(uint8_t value) { cpu_bus_write(STACK + cpu.sp--, value); }
uint8_t pull() { return cpu_bus_read(STACK + ++cpu.sp); }

void push_word(uint16_t value) {
    // High byte first, so that the word lies in memory low byte first and pull_word gets the low
    // byte back first.
    push(value >> 8);
    push(value & 0xFF);
}

uint16_t pull_word() {
    const uint8_t low = pull();
    return word(low, pull());
}

// ORing is enough because each live flag holds either 0 or its own mask. The B bit is the live one
// here, so code that pushes the result sets or clears that bit for itself.
uint8_t pack_status() { return cpu.p = cpu.n | cpu.v | FLAG_ALWAYS | cpu.b | cpu.d | cpu.i | cpu.z | cpu.c; }

void unpack_status(uint8_t status) {
    cpu.p = status;
    // The masks keep every flag at 0 or its StatusFlag, which pack_status relies on. Carry is bit
    // 0, so it can also be used directly as the number 0 or 1 in sums and shifts.
    cpu.c = status & FLAG_C;
    cpu.z = status & FLAG_Z;
    cpu.i = status & FLAG_I;
    cpu.d = status & FLAG_D;
    cpu.b = status & FLAG_B;
    cpu.v = status & FLAG_V;
    cpu.n = status & FLAG_N;
}

// The parameter cuts wider results down to a byte before the flags are worked out: incrementing
// $FF passes $100, which arrives as 0 and sets Z. The value is returned so that callers can store
// it in the same expression.
uint8_t set_nz(uint8_t value) {
    cpu.n = value & FLAG_N;
    cpu.z = value == 0 ? FLAG_Z : 0;
    return value;
}

// --- Addressing modes: each runs the cycles that lead up to the access and returns its address -----------

enum Access { READ, WRITE, MODIFY };
using Mode = uint16_t (*)(Access);

// Yields the operand's own address and reads nothing; the read that follows in the caller is the
// operand fetch.
uint16_t immediate(Access /*access*/) { return cpu.pc++; }
uint16_t zero_page(Access /*access*/) { return fetch(); }
uint16_t absolute(Access /*access*/) { return fetch_word(); }

uint16_t zero_page_indexed(uint8_t index) {
    const uint8_t base = fetch();
    // The CPU spends a cycle reading at the unindexed address while it adds the index. The value
    // is dropped, but the access still reaches the bus. The sum stays in page zero: $F0 indexed by
    // $20 gives $10.
    cpu_bus_read(base);
    return (base + index) & 0xFF;
}

// The index is added to the low byte first, and the CPU reads there while it carries. A read that needed no
// carry is done with that; the other accesses always spend the cycle.
uint16_t indexed(uint16_t base, uint8_t index, Access access) {
    const uint16_t address = base + index;
    // From base $12F0 and index $20 the address is $1310, but the first read goes to $1210. From
    // base $1200 the two agree, and a plain read skips this cycle.
    const uint16_t uncorrected = in_page_of(base, address);
    const bool crossed = address != uncorrected;
    if (crossed || access != READ) cpu_bus_read(uncorrected);
    // Only reads are charged here, because the base table already counts this cycle for stores and
    // read-modify-writes: LDA absolute,X stands there with 4 cycles, STA absolute,X with 5.
    if (crossed && access == READ) ++cpu.cycle_budget;
    if (crossed && access != WRITE) cpu.page_cross_read = 1;
    return address;
}

uint16_t zero_page_x(Access /*access*/) { return zero_page_indexed(cpu.x); }
uint16_t zero_page_y(Access /*access*/) { return zero_page_indexed(cpu.y); }
uint16_t absolute_x(Access access) { return indexed(fetch_word(), cpu.x, access); }
uint16_t absolute_y(Access access) { return indexed(fetch_word(), cpu.y, access); }
// The pointer and its second byte both stay in page zero: operand $FE with X = 1 takes the low
// byte from $FF and the high byte from $00.
uint16_t indirect_x(Access /*access*/) { return read_pointer(zero_page_indexed(cpu.x)); }

uint16_t indirect_y(Access access) {
    const uint16_t base = read_pointer(fetch());
    // Within one page the unofficial read-modify-writes read once, and idle at the end instead.
    if (access == MODIFY && (base & 0xFF) + cpu.y <= 0xFF) return base + cpu.y;
    // A read-modify-write that gets here has crossed a page and makes all 8 of its accesses.
    // Without the crossing it makes 7, and the eighth cycle is what run_out_budget finds left
    // over.
    return indexed(base, cpu.y, access);
}

template <Mode mode>
void read(void (*operation)(uint8_t)) {
    // The mode's own cycles come first, then the read, and only then does the operation touch
    // registers and flags.
    operation(cpu_bus_read(mode(READ)));
}

template <Mode mode>
void store(uint8_t value) {
    // The value was settled by the caller before the addressing cycles began; the modes change
    // neither A, X nor Y, so it is still current at the write.
    cpu_bus_write(mode(WRITE), value);
}

// The old value is written back in the cycle that works out the new one.
template <Mode mode>
void modify(uint8_t (*operation)(uint8_t)) {
    // The address is worked out once and serves all three accesses; calling the mode again would
    // fetch more operand bytes and run more cycles.
    const uint16_t address = mode(MODIFY);
    const uint8_t value = cpu_bus_read(address);
    cpu_bus_write(address, value);
    const uint8_t result = operation(value);
    // The flag surrounds the second write alone, so that whatever handles the write can tell it
    // from the first. It has to drop again at once, or the next instruction's write would pass for
    // a second one.
    cpu.rmw_second_write = 1;
    cpu_bus_write(address, result);
    cpu.rmw_second_write = 0;
}

// The DMC cannot halt the CPU in a write, so a fetch in the last two cycles of STA, STX or STY absolute
// steals less. That needs the address a cycle early.
void store_absolute(uint8_t value) {
    const uint8_t low = fetch();
    // The early read delivers the high byte before its cycle has run, so the stage can be set in
    // time for that cycle, which cpu_tick then runs. Setting it after the tick would leave the DMC
    // with the 0 from the start of the instruction.
    const uint16_t address = word(low, cpu_bus_read_early(cpu.pc++));
    apu_dmc.oam_dma_stage = address == 0x4014 ? 2 : 1;
    cpu_tick();
    cpu_bus_write(address, value);
}

// SHX, SHY and TAS: the value is ANDed with the high byte that a carry would give, and a carry loses it.
void store_and_high(uint8_t index, uint8_t value) {
    // Without a page crossing, base $1200 with index 5 and value $FF writes $13 to $1205: the mask
    // is the base's high byte plus one.
    const uint16_t base = fetch_word();
    const uint16_t address = indexed(base, index, WRITE);
    const bool crossed = address != in_page_of(base, address);
    cpu_bus_write(crossed ? address & 0xFF : address, value & ((base >> 8) + 1));
}

// --- Operations ------------------------------------------------------------------------------------------

void lda(uint8_t value) { cpu.a = set_nz(value); }
// Transfers and counting go through the load operations as well, because they need the same N and
// Z update.
void ldx(uint8_t value) { cpu.x = set_nz(value); }
void ldy(uint8_t value) { cpu.y = set_nz(value); }
void ora(uint8_t value) { lda(cpu.a | value); }
void and_(uint8_t value) { lda(cpu.a & value); }
void eor(uint8_t value) { lda(cpu.a ^ value); }

void adc(uint8_t value) {
    // The sum is kept wider than a byte so that bit 8 is the carry out. $50 + $50 gives $A0: no
    // carry, but both operands differ from the sum in bit 7, so V is set. V has to be worked out
    // before lda replaces A. The D flag plays no part.
    const unsigned sum = cpu.a + value + cpu.c;
    cpu.c = sum >> 8;
    cpu.v = (cpu.a ^ sum) & (value ^ sum) & 0x80 ? FLAG_V : 0;
    lda(sum);
}

// Adding the complement subtracts, with carry meaning that nothing is borrowed. 5 - 3 with carry
// set is $05 + $FC + 1 = $102, which leaves A = 2 and carry set. With carry clear the result is
// one less.
void sbc(uint8_t value) { adc(~value); }

// Unlike sbc, this takes no borrow in and leaves V alone. Carry is set when left is at least
// right, so equal values give C and Z together. Most callers drop the difference; axs keeps it.
uint8_t compare(uint8_t left, uint8_t right) {
    cpu.c = left >= right;
    return set_nz(left - right);
}

void cmp(uint8_t value) { compare(cpu.a, value); }
void cpx(uint8_t value) { compare(cpu.x, value); }
void cpy(uint8_t value) { compare(cpu.y, value); }

void bit(uint8_t value) {
    // Only Z comes from the AND. N is overwritten on the next line with bit 7 of the operand
    // itself, so this call has to come first.
    set_nz(cpu.a & value);
    cpu.n = value & FLAG_N;
    cpu.v = value & FLAG_V;
}

// The arguments are evaluated before the body runs, so rol and ror feed the old carry into the
// result before the new one replaces it. ROL of $80 with carry set passes $101 and 1, giving $01
// with carry set again.
uint8_t shifted(unsigned result, unsigned carry) {
    cpu.c = carry;
    return set_nz(result);
}

uint8_t asl(uint8_t value) { return shifted(value << 1, value >> 7); }
uint8_t lsr(uint8_t value) { return shifted(value >> 1, value & 1); }
uint8_t rol(uint8_t value) { return shifted((value << 1) | cpu.c, value >> 7); }
uint8_t ror(uint8_t value) { return shifted((value >> 1) | (cpu.c << 7), value & 1); }
uint8_t inc(uint8_t value) { return set_nz(value + 1); }
uint8_t dec(uint8_t value) { return set_nz(value - 1); }

// Most unofficial opcodes are two official ones at once.
template <uint8_t (*first)(uint8_t), void (*second)(uint8_t)>
uint8_t both(uint8_t value) {
    // The second operation works on the new value and may use the carry the first one left. The
    // new value is also returned, so that modify can write it to memory.
    const uint8_t result = first(value);
    second(result);
    return result;
}

constexpr auto slo = both<asl, ora>;
constexpr auto rla = both<rol, and_>;
constexpr auto sre = both<lsr, eor>;
// With A = $10, carry clear and $03 in memory, ror gives $01 and sets carry, and adc then makes A
// = $10 + 1 + 1 = $12.
constexpr auto rra = both<ror, adc>;
constexpr auto dcp = both<dec, cmp>;
constexpr auto isc = both<inc, sbc>;

void lax(uint8_t value) { cpu.a = cpu.x = set_nz(value); }
// The AND lands in the stack pointer first, and lax copies it on, so SP, A and X end up equal.
void las(uint8_t value) { lax(cpu.sp &= value); }
void alr(uint8_t value) { cpu.a = lsr(cpu.a & value); }
// X becomes (A AND X) minus the operand. Going through compare, it ignores the carry coming in and
// sets it when no borrow was needed.
void axs(uint8_t value) { cpu.x = compare(cpu.a & cpu.x, value); }
void xaa(uint8_t value) { cpu.a = cpu.x & value; }
void nop(uint8_t /*value*/) {}

void anc(uint8_t value) {
    and_(value);
    // Carry becomes a copy of bit 7, and so agrees with N.
    cpu.c = cpu.a >> 7;
}

void arr(uint8_t value) {
    cpu.a = ror(cpu.a & value);
    // Replaces the carry that ror just set: C is bit 6 of the result, and V is bit 6 XOR bit 5. If
    // the AND gives $80 and carry is clear, the result is $40, with both C and V set.
    cpu.c = (cpu.a >> 6) & 1;
    cpu.v = (cpu.a ^ (cpu.a << 1)) & FLAG_V;
}

// --- The stack, jumps and interrupts ---------------------------------------------------------------------

void idle(int cycles) {
    for (; cycles > 0; --cycles) cpu_tick();
}

void push_after_idle(uint8_t value) {
    // The idle cycle comes before the push because the access belongs in the last of the
    // instruction's 3 cycles. Pulls idle twice and access in the fourth.
    idle(1);
    push(value);
}

uint8_t pull_after_idle() {
    idle(2);
    return pull();
}

// The interrupt poll sees a new I flag one instruction late.
void sei() {
    cpu.i = FLAG_I;
    cpu_irq.i_flag_late |= FLAG_I << 4;
}

void plp() {
    unpack_status(pull_after_idle() & ~FLAG_B);
    if (cpu.i) sei();
}

void rti() {
    unpack_status(pull_after_idle() & ~FLAG_B);
    // Here the poll's copy changes together with the flag, with no delay, so an IRQ still waiting
    // can be taken straight after the return.
    cpu_irq.i_flag_late = cpu.i;
    cpu.pc = pull_word();
}

void jsr() {
    const uint16_t target = fetch_word();
    // The address pushed is that of the instruction's last byte, and rts adds the 1 back. A JSR at
    // $8000 pushes $8002 and the return goes to $8003.
    push_word(cpu.pc - 1);
    cpu.pc = target;
}

void rts() {
    idle(2);
    cpu.pc = pull_word() + 1;
}

bool irq_unmasked() { return cpu_irq.level != 0 && !(cpu_irq.i_flag_late & FLAG_I); }

void branch(bool taken) {
    // The operand is fetched whether or not the branch is taken, and the offset counts from the
    // byte after it. A branch at $80F0 with offset $10 goes from $80F2 to $8102, which crosses a
    // page and costs 2 extra cycles.
    const auto offset = static_cast<int8_t>(fetch());
    if (!taken) return;
    const uint16_t target = cpu.pc + offset;
    const bool crossed = target != in_page_of(cpu.pc, target);
    // A taken branch within the page does not poll in its last cycle: a new interrupt waits an instruction.
    if (!crossed) {
        // A line that is up now but was down when this cycle began is new. By the end of the extra
        // cycle it would look old enough to be taken, so the delay holds it back for one poll.
        if (cpu_nmi.level && !cpu_nmi.previous) {
            cpu_nmi.delay = 1;
        } else if (irq_unmasked() && !cpu_irq.previous) {
            cpu_irq.delay = 1;
        }
    }
    const int extra_cycles = crossed ? 2 : 1;
    // The base table counts an untaken branch, so the extra cycles are charged as well as run.
    cpu.cycle_budget += extra_cycles;
    idle(extra_cycles);
    cpu.pc = target;
}

void push_status_and_jump(uint8_t b_flag, uint16_t vector) {
    push((pack_status() & ~FLAG_B) | b_flag);
    // Both copies are set at once: an IRQ line that is still up must not interrupt the handler
    // before its first instruction.
    cpu.i = cpu_irq.i_flag_late = FLAG_I;
    cpu.pc = read_pointer(vector);
}

void enter_nmi() {
    // Cleared first, so that an NMI raised during the pushes that follow stays recorded instead of
    // being wiped out with this one.
    cpu_nmi_clear();
    idle(1);
    push_word(cpu.pc);
    push_status_and_jump(0, VECTOR_NMI);
}

// An NMI that is up before the status is pushed takes the sequence over. A later one lets the handler's
// first instruction run.
void enter_irq(uint8_t b_flag) {
    idle(1);
    push_word(cpu.pc);
    // Tested after the return address is on the stack and before the status is. The NMI changes
    // only the vector: a BRK taken over this way still pushes its B flag.
    if (cpu_nmi.level) {
        cpu_nmi_clear();
        push_status_and_jump(b_flag, VECTOR_NMI);
    } else {
        push_status_and_jump(b_flag, VECTOR_IRQ);
        if (cpu_nmi.level) cpu_nmi.delay = 1;
    }
}

void brk() {
    // Skips the byte after the opcode, so a BRK at $8000 pushes $8002 as its return address.
    ++cpu.pc;
    enter_irq(FLAG_B);
}

void halt() {
    std::fprintf(stderr, "Alert: PC = %04X, CODEOP = %02X \n", cpu.opcode_pc, cpu.opcode);
    // With the budget emptied and the frame flag down, machine_run_frame leaves its loop after
    // this instruction, and machine_main_loop then sees the quit request.
    cpu.cycle_budget = 0;
    machine_quit_request = 1;
    machine_frame_running = 0;
}

// --- The instruction set ---------------------------------------------------------------------------------

// Cycles that an instruction has left over after its last access are run by the caller.
void execute(uint16_t opcode) {
    // clang-format off
    switch (opcode) {
        // Both interrupt codes lie above $FF, so they share the switch without clashing with an
        // opcode byte.
        case OPCODE_NMI: return enter_nmi();
        case OPCODE_IRQ: return enter_irq(0);

        // Loads
        case 0xA9: return read<immediate>(lda);
        case 0xA5: return read<zero_page>(lda);
        case 0xB5: return read<zero_page_x>(lda);
        case 0xAD: return read<absolute>(lda);
        case 0xBD: return read<absolute_x>(lda);
        case 0xB9: return read<absolute_y>(lda);
        case 0xA1: return read<indirect_x>(lda);
        case 0xB1: return read<indirect_y>(lda);
        case 0xA2: return read<immediate>(ldx);
        case 0xA6: return read<zero_page>(ldx);
        case 0xB6: return read<zero_page_y>(ldx);
        case 0xAE: return read<absolute>(ldx);
        case 0xBE: return read<absolute_y>(ldx);
        case 0xA0: return read<immediate>(ldy);
        case 0xA4: return read<zero_page>(ldy);
        case 0xB4: return read<zero_page_x>(ldy);
        case 0xAC: return read<absolute>(ldy);
        case 0xBC: return read<absolute_x>(ldy);

        // Stores
        case 0x85: return store<zero_page>(cpu.a);
        case 0x95: return store<zero_page_x>(cpu.a);
        case 0x8D: return store_absolute(cpu.a);
        case 0x9D: return store<absolute_x>(cpu.a);
        case 0x99: return store<absolute_y>(cpu.a);
        case 0x81: return store<indirect_x>(cpu.a);
        case 0x91: return store<indirect_y>(cpu.a);
        case 0x86: return store<zero_page>(cpu.x);
        case 0x96: return store<zero_page_y>(cpu.x);
        case 0x8E: return store_absolute(cpu.x);
        case 0x84: return store<zero_page>(cpu.y);
        case 0x94: return store<zero_page_x>(cpu.y);
        case 0x8C: return store_absolute(cpu.y);

        // TAX, TAY, TXA, TYA, TSX, TXS
        case 0xAA: return ldx(cpu.a);
        case 0xA8: return ldy(cpu.a);
        case 0x8A: return lda(cpu.x);
        case 0x98: return lda(cpu.y);
        case 0xBA: return ldx(cpu.sp);
        // Unlike the other transfers, TXS leaves N and Z alone, so it does not go through a load.
        case 0x9A: cpu.sp = cpu.x; return;

        // Logic
        case 0x09: return read<immediate>(ora);
        case 0x05: return read<zero_page>(ora);
        case 0x15: return read<zero_page_x>(ora);
        case 0x0D: return read<absolute>(ora);
        case 0x1D: return read<absolute_x>(ora);
        case 0x19: return read<absolute_y>(ora);
        case 0x01: return read<indirect_x>(ora);
        case 0x11: return read<indirect_y>(ora);
        case 0x29: return read<immediate>(and_);
        case 0x25: return read<zero_page>(and_);
        case 0x35: return read<zero_page_x>(and_);
        case 0x2D: return read<absolute>(and_);
        case 0x3D: return read<absolute_x>(and_);
        case 0x39: return read<absolute_y>(and_);
        case 0x21: return read<indirect_x>(and_);
        case 0x31: return read<indirect_y>(and_);
        case 0x49: return read<immediate>(eor);
        case 0x45: return read<zero_page>(eor);
        case 0x55: return read<zero_page_x>(eor);
        case 0x4D: return read<absolute>(eor);
        case 0x5D: return read<absolute_x>(eor);
        case 0x59: return read<absolute_y>(eor);
        case 0x41: return read<indirect_x>(eor);
        case 0x51: return read<indirect_y>(eor);
        case 0x24: return read<zero_page>(bit);
        case 0x2C: return read<absolute>(bit);

        // Arithmetic
        case 0x69: return read<immediate>(adc);
        case 0x65: return read<zero_page>(adc);
        case 0x75: return read<zero_page_x>(adc);
        case 0x6D: return read<absolute>(adc);
        case 0x7D: return read<absolute_x>(adc);
        case 0x79: return read<absolute_y>(adc);
        case 0x61: return read<indirect_x>(adc);
        case 0x71: return read<indirect_y>(adc);
        case 0xE9: return read<immediate>(sbc);
        case 0xE5: return read<zero_page>(sbc);
        case 0xF5: return read<zero_page_x>(sbc);
        case 0xED: return read<absolute>(sbc);
        case 0xFD: return read<absolute_x>(sbc);
        case 0xF9: return read<absolute_y>(sbc);
        case 0xE1: return read<indirect_x>(sbc);
        case 0xF1: return read<indirect_y>(sbc);
        case 0xC9: return read<immediate>(cmp);
        case 0xC5: return read<zero_page>(cmp);
        case 0xD5: return read<zero_page_x>(cmp);
        case 0xCD: return read<absolute>(cmp);
        case 0xDD: return read<absolute_x>(cmp);
        case 0xD9: return read<absolute_y>(cmp);
        case 0xC1: return read<indirect_x>(cmp);
        case 0xD1: return read<indirect_y>(cmp);
        case 0xE0: return read<immediate>(cpx);
        case 0xE4: return read<zero_page>(cpx);
        case 0xEC: return read<absolute>(cpx);
        case 0xC0: return read<immediate>(cpy);
        case 0xC4: return read<zero_page>(cpy);
        case 0xCC: return read<absolute>(cpy);

        // Shifts
        case 0x0A: cpu.a = asl(cpu.a); return;
        case 0x06: return modify<zero_page>(asl);
        case 0x16: return modify<zero_page_x>(asl);
        case 0x0E: return modify<absolute>(asl);
        case 0x1E: return modify<absolute_x>(asl);
        case 0x2A: cpu.a = rol(cpu.a); return;
        case 0x26: return modify<zero_page>(rol);
        case 0x36: return modify<zero_page_x>(rol);
        case 0x2E: return modify<absolute>(rol);
        case 0x3E: return modify<absolute_x>(rol);
        case 0x4A: cpu.a = lsr(cpu.a); return;
        case 0x46: return modify<zero_page>(lsr);
        case 0x56: return modify<zero_page_x>(lsr);
        case 0x4E: return modify<absolute>(lsr);
        case 0x5E: return modify<absolute_x>(lsr);
        case 0x6A: cpu.a = ror(cpu.a); return;
        case 0x66: return modify<zero_page>(ror);
        case 0x76: return modify<zero_page_x>(ror);
        case 0x6E: return modify<absolute>(ror);
        case 0x7E: return modify<absolute_x>(ror);

        // Counting
        case 0xE6: return modify<zero_page>(inc);
        case 0xF6: return modify<zero_page_x>(inc);
        case 0xEE: return modify<absolute>(inc);
        case 0xFE: return modify<absolute_x>(inc);
        case 0xC6: return modify<zero_page>(dec);
        case 0xD6: return modify<zero_page_x>(dec);
        case 0xCE: return modify<absolute>(dec);
        case 0xDE: return modify<absolute_x>(dec);
        case 0xE8: return ldx(cpu.x + 1);
        case 0xCA: return ldx(cpu.x - 1);
        case 0xC8: return ldy(cpu.y + 1);
        case 0x88: return ldy(cpu.y - 1);

        // Flags
        case 0x18: cpu.c = 0; return;
        case 0x38: cpu.c = FLAG_C; return;
        // Only the live flag is cleared; the poll's copy follows one instruction later.
        case 0x58: cpu.i = 0; return;
        case 0x78: return sei();
        case 0xB8: cpu.v = 0; return;
        case 0xD8: cpu.d = 0; return;
        case 0xF8: cpu.d = FLAG_D; return;

        // PHA, PLA, PHP, PLP
        case 0x48: return push_after_idle(cpu.a);
        case 0x68: return lda(pull_after_idle());
        case 0x08: return push_after_idle(pack_status() | FLAG_B);
        case 0x28: return plp();

        // Branches and jumps
        case 0x10: return branch(!cpu.n);
        case 0x30: return branch(cpu.n);
        case 0x50: return branch(!cpu.v);
        case 0x70: return branch(cpu.v);
        case 0x90: return branch(!cpu.c);
        case 0xB0: return branch(cpu.c);
        case 0xD0: return branch(!cpu.z);
        case 0xF0: return branch(cpu.z);
        case 0x4C: cpu.pc = fetch_word(); return;
        case 0x6C: cpu.pc = read_pointer(fetch_word()); return;
        case 0x20: return jsr();
        case 0x60: return rts();
        case 0x00: return brk();
        case 0x40: return rti();

        // NOP, and its unofficial forms, most of which stop short of their access
        case 0xEA: case 0x1A: case 0x3A: case 0x5A: case 0x7A: case 0xDA: case 0xFA: return;
        case 0x80: case 0x82: case 0x89: case 0xC2: case 0xE2: immediate(READ); return;
        // The operand is fetched but its target is not read. The third cycle remains in the budget
        // and is run out at the end.
        case 0x04: case 0x44: case 0x64: zero_page(READ); return;
        case 0x14: case 0x34: case 0x54: case 0x74: case 0xD4: case 0xF4: zero_page_x(READ); return;
        case 0x0C: absolute(READ); return;
        // These do make their read, and so pay the extra cycle for a page crossing like any other
        // indexed read.
        case 0x1C: case 0x3C: case 0x5C: case 0x7C: case 0xDC: case 0xFC: return read<absolute_x>(nop);

        // Unofficial read-modify-writes
        case 0x07: return modify<zero_page>(slo);
        case 0x17: return modify<zero_page_x>(slo);
        case 0x0F: return modify<absolute>(slo);
        case 0x1F: return modify<absolute_x>(slo);
        case 0x1B: return modify<absolute_y>(slo);
        case 0x03: return modify<indirect_x>(slo);
        case 0x13: return modify<indirect_y>(slo);
        case 0x27: return modify<zero_page>(rla);
        case 0x37: return modify<zero_page_x>(rla);
        case 0x2F: return modify<absolute>(rla);
        case 0x3F: return modify<absolute_x>(rla);
        case 0x3B: return modify<absolute_y>(rla);
        case 0x23: return modify<indirect_x>(rla);
        case 0x33: return modify<indirect_y>(rla);
        case 0x47: return modify<zero_page>(sre);
        case 0x57: return modify<zero_page_x>(sre);
        case 0x4F: return modify<absolute>(sre);
        case 0x5F: return modify<absolute_x>(sre);
        case 0x5B: return modify<absolute_y>(sre);
        case 0x43: return modify<indirect_x>(sre);
        case 0x53: return modify<indirect_y>(sre);
        case 0x67: return modify<zero_page>(rra);
        case 0x77: return modify<zero_page_x>(rra);
        case 0x6F: return modify<absolute>(rra);
        case 0x7F: return modify<absolute_x>(rra);
        case 0x7B: return modify<absolute_y>(rra);
        case 0x63: return modify<indirect_x>(rra);
        case 0x73: return modify<indirect_y>(rra);
        case 0xC7: return modify<zero_page>(dcp);
        case 0xD7: return modify<zero_page_x>(dcp);
        case 0xCF: return modify<absolute>(dcp);
        case 0xDF: return modify<absolute_x>(dcp);
        case 0xDB: return modify<absolute_y>(dcp);
        case 0xC3: return modify<indirect_x>(dcp);
        case 0xD3: return modify<indirect_y>(dcp);
        case 0xE7: return modify<zero_page>(isc);
        case 0xF7: return modify<zero_page_x>(isc);
        case 0xEF: return modify<absolute>(isc);
        case 0xFF: return modify<absolute_x>(isc);
        case 0xFB: return modify<absolute_y>(isc);
        case 0xE3: return modify<indirect_x>(isc);
        case 0xF3: return modify<indirect_y>(isc);

        // Unofficial reads
        case 0xAB: return read<immediate>(lax);
        case 0xA7: return read<zero_page>(lax);
        case 0xB7: return read<zero_page_y>(lax);
        case 0xAF: return read<absolute>(lax);
        case 0xBF: return read<absolute_y>(lax);
        case 0xA3: return read<indirect_x>(lax);
        case 0xB3: return read<indirect_y>(lax);
        case 0xBB: return read<absolute_y>(las);
        case 0x0B: case 0x2B: return read<immediate>(anc);
        case 0x4B: return read<immediate>(alr);
        case 0x6B: return read<immediate>(arr);
        case 0x8B: return read<immediate>(xaa);
        case 0xCB: return read<immediate>(axs);
        case 0xEB: return read<immediate>(sbc);

        // Unofficial stores: SAX, SHA, SHY, SHX, TAS
        case 0x87: return store<zero_page>(cpu.a & cpu.x);
        case 0x97: return store<zero_page_y>(cpu.a & cpu.x);
        case 0x8F: return store<absolute>(cpu.a & cpu.x);
        case 0x83: return store<indirect_x>(cpu.a & cpu.x);
        case 0x9F: return store<absolute_y>(cpu.a & cpu.x & 7);
        case 0x93: return store<indirect_y>(cpu.a & cpu.x & 7);
        case 0x9C: return store_and_high(cpu.x, cpu.y);
        case 0x9E: return store_and_high(cpu.y, cpu.x);
        // The stack pointer is set while the arguments are evaluated, ahead of the operand
        // fetches, and its new value is what gets masked and stored.
        case 0x9B: return store_and_high(cpu.y, cpu.sp = cpu.a & cpu.x);

        default: return halt();
    }
    // clang-format on
}

// An interrupt is taken only if it was already up when the last cycle began, and is not being held back.
bool poll(InterruptLine& line) {
    if (line.previous && !line.delay) return true;
    // The delay is used up by the poll it blocks, so it holds a line back for one instruction
    // boundary.
    line.delay = 0;
    return false;
}

// OPCODE_NMI, OPCODE_IRQ or 0. An NMI shuts the IRQ out even while it has to wait itself.
[[gnu::cold]] uint16_t poll_interrupts() {
    // The IRQ is polled even when an NMI is up, so its delay runs out at this boundary too. While
    // the IRQ is masked its delay stays untouched.
    const bool irq = irq_unmasked() && poll(cpu_irq);
    if (cpu_nmi.level) return poll(cpu_nmi) ? OPCODE_NMI : 0;
    return irq ? OPCODE_IRQ : 0;
}

void run_out_budget() {
    while (cpu.cycle_budget > 0) cpu_tick();
    // Drops a remainder below zero, which would otherwise shorten the next instruction.
    cpu.cycle_budget = 0;
}

// The RAM enables are the cartridge's, which the reset button does not reach.
void power_on() {
    // Fields not named here start at zero, among them A, X and Y. The program counter does too,
    // until cpu_reset loads it.
    cpu = {.sp = 0xFD, .prg_ram_readable = 1, .prg_ram_writable = 1};
    unpack_status(FLAG_ALWAYS | FLAG_B | FLAG_I);
    cpu_ram.fill(0xFF);
    cpu_ram[0x8] = 0xF7;
    cpu_ram[0x9] = 0xEF;
    cpu_ram[0xA] = 0xDF;
    cpu_ram[0xF] = 0xBF;
    if (cart_info.mapper == 143) cpu_ram[0x4] = 0;
    cpu_prg_ram.fill(0);
}

void soft_reset() {
    // A reset goes through the motions of an interrupt's three pushes without writing, so $FD
    // becomes $FA. A, X, Y and RAM keep their contents.
    cpu.sp -= 3;
    cpu.odd_cycle = cpu.rmw_second_write = cpu.page_cross_read = 0;
    cpu.cycles_done = cpu.cycle_budget = 0;
    unpack_status(cpu.p | FLAG_I);
}

}  // namespace

void cpu_step_instruction() {
    apu_dmc.oam_dma_stage = 0;
    cpu.opcode_pc = cpu.pc;
    // The test of the levels keeps the poll out of the usual path, where neither line is up.
    const uint16_t interrupt = cpu_irq.level | cpu_nmi.level ? poll_interrupts() : 0;
    if (interrupt != 0) [[unlikely]]
        cpu_tick();
    // An interrupt replaces the opcode fetch with a plain cycle and leaves the program counter
    // where it is, so the address pushed is that of the instruction put off.
    cpu.opcode = interrupt != 0 ? interrupt : fetch();
    apu_dmc.fetch_cycle = cpu.page_cross_read = 0;
    cpu.cycles_done = 0;

    // An NMI enabled in the very dot that ends VBlank comes too late.
    if (cpu_nmi.level && cpu_nmi.raised_dot == 0 && ppu.line == machine_timing.vblank_lines) cpu_nmi_clear();
    if (cpu_irq.i_flag_late != cpu.i) cpu_irq.i_flag_late >>= 4;

    // Added, not assigned, so that the cycle already run for the opcode counts too. The mask turns
    // both interrupt codes into 0, so an entry is charged the 7 cycles of BRK.
    cpu.cycle_budget += cpu_base_cycles[cpu.opcode & 0xFF];
    execute(cpu.opcode);
    if (cpu.cycle_budget != 0) run_out_budget();
}

void cpu_reset() {
    if (machine_powering_on()) {
        power_on();
    } else {
        soft_reset();
    }
    cpu_irq = {.i_flag_late = FLAG_I};
    cpu_nmi = {};
    // Comes last because power_on replaces the whole of the CPU state, program counter included.
    cpu.pc = word(prg_byte(VECTOR_RESET), prg_byte(VECTOR_RESET + 1));
}
