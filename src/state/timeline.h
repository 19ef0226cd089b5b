#pragma once

// The timeline: a ring of raw snapshots of the machine, five seconds apart, good until the next reset.
// Positions count from the oldest snapshot, 0, to the newest, count - 1.

#include <cstddef>
#include <cstdint>

#include "util/buffer.h"

constexpr unsigned TIMELINE_RING_SIZE = 13;
constexpr unsigned TIMELINE_SECONDS_APART = 5;

struct Timeline {
    Buffer<std::byte> buffer;  // the ring, then one more snapshot as a backup
    uint16_t newest;           // index in the ring
    uint16_t count;
    uint32_t snapshot_size;
    uint32_t frame_counter;
    uint32_t interval;  // in frames
    uint8_t dragging;   // the front end's: the thumb is held
    uint8_t browsing;   // the front end's: Ctrl is held
};

extern Timeline timeline;

// Empties the ring. Returns 1 when memory runs out.
[[nodiscard]] int timeline_reset();
void timeline_free_buffer();

// Adds a snapshot to the ring, when a cartridge is loaded.
void timeline_take();

// Puts the machine back and drops the newer snapshots.
void timeline_restore(unsigned position);

// Copies a snapshot's picture to the screen and draws it.
void timeline_show_frame(unsigned position);

// The backup holds the whole machine while a state file is loaded...
void timeline_take_backup();
void timeline_restore_backup();

// ...or only the screen, while stored pictures are browsed. Neither function draws.
void timeline_stash_screen();
void timeline_unstash_screen();
