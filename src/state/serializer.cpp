/*
 * Walks the machine's state in one fixed order to save it, load it back or measure its size, with
 * a single listing of the fields serving all three modes. Steps return nonzero on failure and are
 * chained with ||, so a failure ends the walk. The order runs from header through CPU, PPU, APU,
 * memory and board to the picture, and it is the file's layout. Loads write straight into the live
 * globals and the checks come after, so a failed load leaves old and new state mixed. Version,
 * measured size and picture offset are shared through state_slots.
 */
#include "state/serializer.h"

#include <tuple>

#include "cartridge/banking.h"
#include "cartridge/cartridge.h"
#include "cartridge/mapper.h"
#include "cartridge/mmc3.h"
#include "cartridge/mmc5_irq.h"
#include "core/cpu.h"
#include "core/ppu.h"
#include "state/slots.h"

namespace {

constexpr bool within(int value, int lowest, int highest) { return value >= lowest && value <= highest; }

// The header names the cartridge for whoever looks at the file. A load passes over it, but for the
// version, which tells what the boards' blocks hold. A version not yet written is not guessed at.
int io_header(StateIoMode mode, FILE* file, uint32_t version) {
    // A copy, so that a load reads the file's path and hashes into it and leaves the running
    // cartridge's own record as it was.
    CartridgeInfo info = cart_info;
    // On a save or a measuring pass this number is used as given; on a load the file's own
    // replaces it and stays in state_slots for later steps.
    state_slots.version = version;
    return state_io(mode, file, state_slots.version, info.rom_path, info.prg_sha1, info.prg_sha1_hex)
           || state_require(state_version_is_known(state_slots.version));
}

// --- The CPU ---------------------------------------------------------------------------------------------

bool cpu_flags_are_valid() {
    // A flag is held as zero or as its own mask bit, not as 0 or 1.
    return only_bits(cpu.c, FLAG_C) && only_bits(cpu.z, FLAG_Z) && only_bits(cpu.i, FLAG_I)
           && only_bits(cpu.d, FLAG_D) && only_bits(cpu.b, FLAG_B) && only_bits(cpu.v, FLAG_V)
           && only_bits(cpu.n, FLAG_N);
}

// The cycle budget must be zero, so a state can't carry cycles still to be run. The IRQ level is a
// mask in which several sources may be set at once.
int io_cpu(StateIoMode mode, FILE* file) {
    return state_io(mode, file, cpu.pc, cpu.sp, cpu.a, cpu.x, cpu.y, cpu.p, cpu.c, cpu.z, cpu.i, cpu.d, cpu.b,
                    cpu.v, cpu.n, cpu.opcode, cpu.opcode_pc, cpu.odd_cycle, cpu.open_bus, cpu.cycle_budget,
                    cpu.cycles_done, cpu.page_cross_read, cpu.rmw_second_write, cpu.prg_ram_readable,
                    cpu.prg_ram_writable)
           || state_require(cpu_flags_are_valid() && cpu.odd_cycle <= 1 && cpu.cycle_budget == 0)
           || state_io(mode, file, cpu_irq.level, cpu_irq.delay, cpu_irq.previous, cpu_irq.i_flag_late)
           || state_require(only_bits(cpu_irq.level, IRQ_FRAME_COUNTER | IRQ_DMC | IRQ_MAPPER))
           || state_io(mode, file, cpu_nmi.level, cpu_nmi.delay, cpu_nmi.previous, cpu_nmi.i_flag_late,
                       cpu_nmi.raised_dot);
}

// --- The PPU ---------------------------------------------------------------------------------------------

int io_ppu_position(StateIoMode mode, FILE* file) {
    return state_io(mode, file, ppu.dot, ppu.line, ppu.fine_x, ppu.visible_line, ppu.fetch_phase,
                    ppu.line_length, ppu.t, ppu.sprite_pattern_address, ppu.background_pattern_address,
                    ppu.io_latch, ppu.odd_frame, ppu.master_clock, ppu.frame_count, ppu_latch_stamps)
           || state_require(within(ppu.line_length, DOTS_PER_LINE - 1, DOTS_PER_LINE)
                            && ppu.dot < ppu.line_length && ppu.line < machine_timing.lines_per_frame
                            && ppu.visible_line <= SCREEN_HEIGHT && ppu.fine_x <= 7 && ppu.fetch_phase <= 7
                            && ppu.odd_frame <= 1 && ppu.background_pattern_address < 0x2000
                            && ppu.sprite_pattern_address < 0x2000
                            && within(ppu.master_clock, 0, machine_timing_pal.ppu_divider - 1));
}

// Control and mask are stored both raw and decoded. Decoding the raw value again and comparing the
// whole struct refuses a file whose parts disagree, and a field added to the decoding must be
// listed here too. The status flags stay at their register bits, so a set vblank is 0x80.
int io_ppu_registers(StateIoMode mode, FILE* file) {
    auto& control = ppu_control;
    auto& mask = ppu_mask;
    auto& status = ppu_status;
    return state_io(mode, file, control.value, control.nmi_enable, control.sprite_height,
                    control.vram_increment, control.sprite_pattern_base, control.background_pattern_base)
           || state_require(control == ppu_decode_control(control.value))
           || state_io(mode, file, mask.value, mask.emphasis, mask.rendering, mask.show_background,
                       mask.show_sprites, mask.background_left8, mask.sprites_left8, mask.greyscale_mask)
           || state_require(mask == ppu_decode_mask(mask.value))
           || state_io(mode, file, status.vblank, status.sprite0_hit, status.sprite_overflow,
                       status.write_toggle)
           || state_require(only_bits(status.vblank, 0x80) && only_bits(status.sprite0_hit, 0x40)
                            && only_bits(status.sprite_overflow, 0x20) && status.write_toggle <= 1)
           || state_io(mode, file, ppu_oam_address, ppu_oam_latch, ppu_address.v, ppu_address.write_dot,
                       ppu_read_buffer);
}

// While the search runs, found may be at most 7; a count of 8 is accepted only in another phase.
// An entry is one of the 64 sprites or 0xFF. The slot may rest at 8, one past the last, but
// latch_slot may not.
int io_sprite_evaluation(StateIoMode mode, FILE* file) {
    auto& eval = ppu_sprite_eval;
    return state_io(mode, file, eval.line_offset, eval.line_count, eval.found, eval.slot, eval.in_range,
                    eval.overflow_byte, eval.latch_slot, eval.entry, eval.step, eval.phase)
           || state_require(eval.line_count <= 8 && eval.found <= (eval.phase == EVAL_SEARCH ? 7 : 8)
                            && eval.slot <= 8 && eval.in_range <= 3 && eval.overflow_byte <= 3
                            && eval.latch_slot <= 7 && (eval.entry < 64 || eval.entry == 0xFF)
                            && eval.step <= 7 && eval.phase <= EVAL_DONE);
}

// Here any_of is a loop that stops at the first slot to fail, taking the slots in array order.
int io_sprite_slots(StateIoMode mode, FILE* file, std::array<PpuSpriteSlot, 8>& slots) {
    return std::any_of(slots.begin(), slots.end(), [&](PpuSpriteSlot& slot) {
        return state_io(mode, file, slot.y, slot.tile, slot.attributes, slot.x, slot.oam_index, slot.row,
                        slot.pattern0, slot.pattern1);
    });
}

// The mask leaves two bits in each byte of the attribute: 0x0201 passes, 0x0400 does not.
int io_tiles(StateIoMode mode, FILE* file, PpuTileLatch& tiles) {
    return state_io(mode, file, tiles.attribute, tiles.plane0, tiles.plane1)
           || state_require(only_bits(tiles.attribute, 0x303));
}

// The two sprite sets have the same layout, as do the two tile latches. Swapping such a pair would
// still read without an error but put the data in the wrong place, so the order must stay.
int io_ppu(StateIoMode mode, FILE* file) {
    return io_ppu_position(mode, file) || io_ppu_registers(mode, file) || io_sprite_evaluation(mode, file)
           || io_sprite_slots(mode, file, ppu_sprites) || io_sprite_slots(mode, file, ppu_sprites_next)
           || io_tiles(mode, file, ppu_shifters) || io_tiles(mode, file, ppu_tile_latch);
}

// --- The APU ---------------------------------------------------------------------------------------------

bool envelope_is_valid(const auto& channel) {
    // An OR keeps any bit above the low four, so one test covers all four fields: 3 | 16 is 19 and
    // fails. This works because 15 is all ones; a limit of 10 would wrongly refuse 8 and 3, whose
    // OR is 11.
    return (channel.envelope_period | channel.decay | channel.envelope_divider | channel.volume) <= 15
           && within(channel.output, -15, 15);
}

// The last step depends on the mode: 6 in mode 0, 5 in mode 1. The mode is checked first.
int io_frame_counter(StateIoMode mode, FILE* file) {
    auto& counter = apu_frame_counter;
    return state_io(mode, file, counter.mode, counter.region, counter.step, counter.length_clocked,
                    counter.spare, counter.countdown, apu_status, apu_frame_write.applied,
                    apu_frame_write.written, apu_frame_write.pending)
           || state_require(counter.mode <= 1 && counter.region <= 1 && counter.step <= 6 - counter.mode
                            && counter.countdown != 0);
}

// The output has sixteen levels centred near zero, hence -8 to 7, and the sequence has 32 steps.
int io_triangle(StateIoMode mode, FILE* file) {
    auto& triangle = apu_triangle;
    return state_io(mode, file, triangle.period, triangle.timer, triangle.linear_counter,
                    triangle.linear_reload_value, triangle.linear_reload, triangle.length, triangle.enabled,
                    triangle.control, triangle.step, triangle.output)
           || state_require(within(triangle.period, 0, 0x7FF) && triangle.step <= 31
                            && within(triangle.output, -8, 7));
}

// The shift register is 15 bits wide, and the envelope rules are those of the pulse channels.
int io_noise(StateIoMode mode, FILE* file) {
    auto& noise = apu_noise;
    return state_io(mode, file, noise.period_index, noise.timer, noise.envelope_start, noise.envelope_period,
                    noise.decay, noise.constant_volume, noise.envelope_divider, noise.short_mode,
                    noise.volume, noise.shift, noise.length, noise.enabled, noise.halt, noise.spare,
                    noise.output)
           || state_require(within(noise.period_index, 0, 15) && noise.shift <= 0x7FFF
                            && envelope_is_valid(noise));
}

// bits_left runs from 8 down to 1 and may not be stored as 0; the timer may not be 0 either. The
// address is tested because its limit is the CPU's 16-bit space.
int io_dmc(StateIoMode mode, FILE* file) {
    auto& dmc = apu_dmc;
    return state_io(mode, file, dmc.timer, dmc.remaining, dmc.irq_enable, dmc.loop, dmc.rate_index,
                    dmc.address_register, dmc.address, dmc.length_register, dmc.level, dmc.buffer_empty,
                    dmc.buffer, dmc.fetch_cycle, dmc.silence, dmc.shift, dmc.bits_left, dmc.output,
                    dmc.oam_dma_stage)
           || state_require(dmc.timer != 0 && dmc.rate_index <= 15 && dmc.address <= 0xFFFF
                            && dmc.level <= 127 && within(dmc.bits_left, 1, 8) && within(dmc.output, 0, 127)
                            && dmc.oam_dma_stage <= 3);
}

int io_apu(StateIoMode mode, FILE* file) {
    return io_frame_counter(mode, file) || state_io_pulse(mode, file, apu_pulse1)
           || state_io_pulse(mode, file, apu_pulse2) || io_triangle(mode, file) || io_noise(mode, file)
           || io_dmc(mode, file);
}

// --- Memory and its windows ------------------------------------------------------------------------------

// Where `window` lies in `memory`; 0 when it shows something else, which the board's hook must then restore.
uint32_t offset_in(std::span<const uint8_t> memory, const uint8_t* window) {
    // Unsigned subtraction lets one comparison cover both ends. With memory at 0x1000 and 0x2000
    // bytes long, a window at 0x1800 gives 0x800, while one at 0x0F00 wraps to a huge number and
    // yields 0. A null window or an empty memory yields 0 as well.
    const auto offset = reinterpret_cast<uintptr_t>(window) - reinterpret_cast<uintptr_t>(memory.data());
    return offset < memory.size() ? offset : 0;
}

// The file holds an offset, since addresses differ from run to run. It must be a multiple of the
// window's size: for 1 KB, 0x400 passes and 0x500 does not. Empty memory fails, as even offset 0
// lies outside it.
int io_window(StateIoMode mode, FILE* file, uint8_t*& window, std::span<uint8_t> memory, size_t size) {
    uint32_t offset = offset_in(memory, window);
    if (state_io(mode, file, offset) || state_require(offset < memory.size() && offset % size == 0)) return 1;
    // Set on a load alone, so that saving doesn't move a window that shows other memory and was
    // written as 0.
    if (mode == STATE_IO_LOAD) window = &memory[offset];
    return 0;
}

// The lambda takes the pointer by reference, so a load changes the array's own entry.
int io_1k_windows(StateIoMode mode, FILE* file, std::span<uint8_t*> windows, std::span<uint8_t> memory) {
    return std::any_of(windows.begin(), windows.end(),
                       [&](uint8_t*& window) { return io_window(mode, file, window, memory, KB); });
}

// A value that is fixed for the running cartridge, and that the file must agree with.
int io_fixed(StateIoMode mode, FILE* file, uint32_t expected) {
    // The load reads into this copy, which leaves expected intact for the comparison.
    uint32_t value = expected;
    return state_io(mode, file, value) || state_require(value == expected);
}

// A flag for whether a block follows. The file may lack the block, but not bring one that has no place here.
template <typename Block>
int io_optional(StateIoMode mode, FILE* file, bool exists, Block block) {
    // A 0 from the file skips the block even where it has a place, and what the machine holds then
    // stays. A value of 2 or more is refused.
    uint32_t follows = exists;
    return state_io(mode, file, follows) || state_require(follows == 0 || (follows == 1 && exists))
           || (follows && block());
}

int io_prg_ram(StateIoMode mode, FILE* file) {
    // The battery offset is compared, not restored: battery_ram stays where the cartridge put it.
    // As a lambda, it runs only when its flag says that it follows.
    const auto battery_offset = [&] { return io_fixed(mode, file, offset_in(prg_ram.span(), battery_ram)); };
    return io_optional(mode, file, !prg_ram.empty(), [&] {
        return state_io_block(mode, prg_ram.data(), prg_ram.size(), file)
               || io_window(mode, file, prg_ram_page, prg_ram.span(), 8 * KB)
               || io_optional(mode, file, battery_ram != nullptr, battery_offset);
    });
}

// The kind of CHR memory is settled first, because it decides whether the contents come next. CHR
// that isn't RAM is not stored, just the windows onto it.
int io_chr(StateIoMode mode, FILE* file) {
    return io_fixed(mode, file, mapper_state.chr_is_ram)
           || (mapper_state.chr_is_ram && state_io_block(mode, chr_data.data(), chr_data.size(), file))
           || io_1k_windows(mode, file, chr_page, chr_data.span());
}

int io_ppu_memory(StateIoMode mode, FILE* file) {
    if (state_io(mode, file, ciram) || io_1k_windows(mode, file, nametable_page, ciram)
        || state_io(mode, file, ppu_palette, ppu_oam, ppu_secondary_oam)
        || state_require(all_at_most(ppu_palette, 0x3F))) {
        return 1;
    }
    // Writes the start of each four-byte entry, 0, 4, 8 and so on, and a load demands the same
    // numbers. They restore nothing, but dropping them would shift all that follows.
    for (uint32_t entry = 0; entry < ppu_secondary_oam.size(); entry += 4) {
        if (io_fixed(mode, file, entry)) return 1;
    }
    return 0;
}

// The PRG banks stand in the file twice: as offsets, and further on as numbers.
int io_memory(StateIoMode mode, FILE* file) {
    // Reads mapper_state at each call, so it gives the offsets of the old banks before a load and
    // of the new ones after it. Bank 3 gives 3 * 8 * 1024 = 24576.
    const auto prg_offsets = [] {
        std::array<uint32_t, 4> offsets{};
        for (size_t i = 0; i < offsets.size(); ++i) offsets[i] = mapper_state.prg_bank[i] * 8 * KB;
        return offsets;
    };
    auto offsets = prg_offsets();
    // On a load, offsets now holds the file's values and is compared with those worked out from
    // the bank numbers read later.
    if (state_io(mode, file, cpu_ram, cpu_prg_ram) || io_prg_ram(mode, file) || state_io(mode, file, offsets)
        || io_chr(mode, file) || io_ppu_memory(mode, file)
        || state_io(mode, file, mapper_state.mirroring, mapper_state.prg_bank)
        || state_require(mapper_state.mirroring <= MIRROR_FIRST_PAGE0_REST_PAGE1 && offsets == prg_offsets()
                         && all_at_most(mapper_state.prg_bank, prg_8k_last))) {
        return 1;
    }
    // Left until the bank numbers have passed their limit, since the pages are rebuilt from them.
    if (mode == STATE_IO_LOAD) prg_update_pages();
    return 0;
}

// --- The board -------------------------------------------------------------------------------------------

int io_mmc3_irq(StateIoMode mode, FILE* file) {
    auto& irq = mmc3_irq;
    // Taken before the read, which overwrites the field; otherwise the check would compare the
    // file's threshold with itself.
    const uint8_t wired_threshold = irq.delay_threshold;
    return state_io(mode, file, irq.present, irq.delay_threshold, irq.counter, irq.latch, irq.reload,
                    irq.enabled, irq.previous_counter, irq.sprite_edge_seen, irq.background_edge_seen,
                    irq.last_background_address, irq.last_sprite_address)
           || state_require(irq.present == 1 && irq.delay_threshold == wired_threshold);
}

// in_frame and pending keep their places in the MMC5 status register, bits 6 and 7. The dot is
// stored but must equal the constant.
int io_mmc5_irq(StateIoMode mode, FILE* file) {
    auto& irq = mmc5_irq;
    return state_io(mode, file, irq.present, irq.enabled, irq.line_counter, irq.target_line, irq.dot,
                    irq.reserved, irq.in_frame, irq.pending)
           || state_require(irq.present == 1 && irq.dot == MMC5_COUNTER_DOT && only_bits(irq.in_frame, 0x40)
                            && only_bits(irq.pending, 0x80));
}

// The running cartridge decides which blocks follow; unlike io_optional, no flag in the file says
// so. This comes after the memory, so that a board's hook can correct windows that were loaded as
// offset 0.
int io_board(StateIoMode mode, FILE* file) {
    return (!mapper_state.board_regs.empty() && mapper_hooks.save_state(mode, file))
           || (mmc3_irq.present && io_mmc3_irq(mode, file)) || (mmc5_irq.present && io_mmc5_irq(mode, file));
}

// A file that ends within the picture has lost nothing of the game, and still loads.
int io_preview(StateIoMode mode, FILE* file) {
    // Taken before the picture is counted, so the size so far is where the picture begins.
    if (mode == STATE_IO_MEASURE) state_slots.preview_offset = state_slots.size;
    const int incomplete = state_io(mode, file, ppu_screen);
    // A load ignores the short read but still checks the pixel values; a failed write is reported.
    return mode == STATE_IO_LOAD ? state_require(all_at_most(ppu_screen, SCREEN_VALUE_MAX)) : incomplete;
}

}  // namespace

// With an element size of 1 the returned count is in bytes, so anything short of length is a
// failure. Measuring touches neither data nor file, so file may be null then.
int state_io_block(StateIoMode mode, void* data, size_t length, FILE* file) {
    switch (mode) {
        case STATE_IO_SAVE: return std::fwrite(data, 1, length, file) != length;
        case STATE_IO_LOAD: return std::fread(data, 1, length, file) != length;
        default: state_slots.size += length; return 0;
    }
}

// Period, shift and divider of the sweep are three-bit values, tested by one OR as in
// envelope_is_valid. It stands outside the unnamed namespace, so other units can call it.
int state_io_pulse(StateIoMode mode, FILE* file, ApuPulse& pulse) {
    return state_io(mode, file, pulse.period, pulse.timer, pulse.duty, pulse.envelope_start,
                    pulse.envelope_period, pulse.decay, pulse.constant_volume, pulse.envelope_divider,
                    pulse.volume, pulse.duty_step, pulse.sweep_enable, pulse.sweep_negate, pulse.sweep_period,
                    pulse.sweep_shift, pulse.sweep_reload, pulse.sweep_divider, pulse.length, pulse.enabled,
                    pulse.halt, pulse.output)
           || state_require(within(pulse.period, 0, 0x7FF) && pulse.duty <= 3 && pulse.duty_step <= 7
                            && (pulse.sweep_period | pulse.sweep_shift | pulse.sweep_divider) <= 7
                            && envelope_is_valid(pulse));
}

namespace {

int serialize(StateIoMode mode, FILE* file, uint32_t version) {
    if (mode == STATE_IO_MEASURE) state_slots.size = 0;
    // The header leads because its version governs what follows, and the picture comes last
    // because it alone may be cut short.
    return io_header(mode, file, version) || io_cpu(mode, file) || io_ppu(mode, file) || io_apu(mode, file)
           || io_memory(mode, file) || io_board(mode, file) || io_preview(mode, file);
}

}  // namespace

int state_serialize(StateIoMode mode, FILE* file) { return serialize(mode, file, STATE_VERSION); }

// Measures a whole state for the running cartridge, so the result varies with its RAM and board.
// The version must be a known one, as the walk has to reach the picture to set the offset.
uint32_t state_preview_offset(uint32_t version) {
    // The measuring pass overwrites the version, size and offset in state_slots. They are put back
    // afterwards, once the result has been copied out.
    const StateSlots kept = state_slots;
    std::ignore = serialize(STATE_IO_MEASURE, nullptr, version);
    const uint32_t offset = state_slots.preview_offset;
    state_slots = kept;
    return offset;
}
