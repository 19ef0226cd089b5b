/*
 * Keeps recent snapshots of the running machine in memory, so that play can go back about a
 * minute, and beside them one backup for undoing a failed load. They all lie in one buffer. A
 * single walk over the machine's fields serves to measure, to save and to load them, so the three
 * agree on the layout. timeline_reset must run before the rest, as it measures a snapshot and
 * allocates the room that they index.
 */
#include "state/timeline.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "cartridge/banking.h"
#include "cartridge/cartridge.h"
#include "cartridge/mapper.h"
#include "cartridge/mmc3.h"
#include "cartridge/mmc5_irq.h"
#include "core/apu.h"
#include "core/cpu.h"
#include "core/host.h"
#include "core/ppu.h"
#include "frontend/gui.h"

Timeline timeline;

namespace {

constexpr unsigned BACKUP = TIMELINE_RING_SIZE;

using Block = std::span<std::byte>;

// Hands `visit` everything that a snapshot holds, the screen first. Pointers are copied as they are, since
// no buffer moves between two resets.
template <typename Visit>
void for_each_block(bool with_side_regs, Visit visit) {
    const auto records = [&visit](auto&... record) { (visit(bytes_of(record)), ...); };
    // Must stay first: load_screen and timeline_stash_screen find the picture at the very start of
    // a slot.
    records(ppu_screen);
    records(cpu, cpu_irq, cpu_nmi, cpu_ram, cpu_prg_ram);
    records(ppu, ppu_catch_up_clock, ppu_latch_stamps, ppu_control, ppu_mask, ppu_status, ppu_address,
            ppu_read_buffer, ppu_oam_address, ppu_oam_latch, ppu_sprite_eval, ppu_sprites, ppu_sprites_next,
            ppu_shifters, ppu_tile_latch, ppu_palette, ppu_oam, ppu_secondary_oam);
    records(apu_frame_counter, apu_frame_write, apu_status, apu_pulse1, apu_pulse2, apu_triangle, apu_noise,
            apu_dmc, apu_dmc_jump, apu_dmc_last_load);
    records(prg_page, prg_ram_page, chr_page, nametable_page, ciram, mapper_state, mmc3_irq, mmc5_irq);
    visit(std::as_writable_bytes(prg_ram.span()));
    if (mapper_state.chr_is_ram) visit(std::as_writable_bytes(chr_data.span()));
    visit(mapper_state.board_regs);
    visit(mapper_state.shared_regs);
    // Last, so that the ring's slots, which go without them, merely leave their tail unused.
    if (with_side_regs) visit(mapper_state.side_regs);
}

std::byte* snapshot(unsigned slot) { return &timeline.buffer[size_t{slot} * timeline.snapshot_size]; }

void save_snapshot(unsigned slot) {
    std::byte* next = snapshot(slot);
    for_each_block(slot == BACKUP,
                   [&next](Block block) { next = std::copy(block.begin(), block.end(), next); });
}

void load_snapshot(unsigned slot) {
    const std::byte* next = snapshot(slot);
    for_each_block(slot == BACKUP, [&next](Block block) {
        std::copy_n(next, block.size(), block.begin());
        next += block.size();
    });
}

void load_screen(unsigned slot) { std::memcpy(ppu_screen.data(), snapshot(slot), sizeof ppu_screen); }

// With newest 2 and count 13, position 0 has age 12 and lies in slot (2 + 13 - 12) % 13 = 3.
// Adding the ring size keeps the unsigned difference from going below zero.
unsigned slot_at(unsigned position) {
    const unsigned age = timeline.count - 1 - position;
    return (timeline.newest + TIMELINE_RING_SIZE - age) % TIMELINE_RING_SIZE;
}

}  // namespace

int timeline_reset() {
    // Everything not named here becomes 0, including snapshot_size, which the walk below adds up.
    // With newest on the last slot, the first snapshot goes to slot 0.
    timeline = {.buffer = std::move(timeline.buffer), .newest = TIMELINE_RING_SIZE - 1};
    timeline.interval = machine_timing.fps * TIMELINE_SECONDS_APART;
    timeline.frame_counter = timeline.interval - 1;
    for_each_block(true, [](Block block) { timeline.snapshot_size += block.size(); });

    // The same cartridge keeps its buffer, so the reset that follows a state load cannot fail.
    const size_t size = size_t{timeline.snapshot_size} * (TIMELINE_RING_SIZE + 1);
    if (timeline.buffer.size() == size) return 0;
    // Released first, as allocate keeps the old block until it has the new one, and both would
    // have to fit in memory.
    timeline_free_buffer();
    if (timeline.buffer.allocate(size) == 0) return 0;
    std::fputs("timeline : Out of memory", stderr);
    return 1;
}

void timeline_free_buffer() { timeline.buffer.release(); }

void timeline_take() {
    if (!cart_is_loaded()) return;
    timeline.newest = (timeline.newest + 1) % TIMELINE_RING_SIZE;
    timeline.count = std::min(timeline.count + 1U, TIMELINE_RING_SIZE);
    timeline.frame_counter = 0;
    save_snapshot(timeline.newest);
    gui_timeline_thumb_newest();
}

// With ten snapshots in slots 0 to 9, position 4 leaves newest 4 and count 5, so the next one
// taken overwrites slot 5.
void timeline_restore(unsigned position) {
    if (position >= timeline.count) return;
    timeline.newest = slot_at(position);
    timeline.count = position + 1;
    timeline.frame_counter = 0;
    load_snapshot(timeline.newest);
}

void timeline_show_frame(unsigned position) {
    if (position >= timeline.count) return;
    load_screen(slot_at(position));
    video_draw_frame();
}

void timeline_take_backup() { save_snapshot(BACKUP); }
void timeline_restore_backup() { load_snapshot(BACKUP); }

void timeline_stash_screen() { std::memcpy(snapshot(BACKUP), ppu_screen.data(), sizeof ppu_screen); }
void timeline_unstash_screen() { load_screen(BACKUP); }
