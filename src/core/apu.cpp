/*
 * Produces the console's sound by running the channels lazily between events. The countdown in
 * apu_step leads to apu_run_event_cycle, which settles the cycles owed, runs the sequencer and the
 * DMC for the current cycle and plans the next event. Register writes and resets first settle what
 * is owed and make the next cycle an event, so that a change of theirs is planned for at once.
 * Samples settle the debt too, but leave the plan alone. Interrupts show both in apu_status and on
 * the CPU's line, and the two are cleared together.
 */
#include "core/apu.h"

#include "cartridge/banking.h"
#include "cartridge/mapper.h"
#include "core/cpu.h"
#include "core/host.h"
#include "core/machine.h"
#include "core/ppu.h"
#include "core/timing.h"

ApuFrameCounter apu_frame_counter;
ApuFrameWrite apu_frame_write;
uint8_t apu_status;
ApuPulse apu_pulse1;
ApuPulse apu_pulse2;
ApuTriangle apu_triangle;
ApuNoise apu_noise;
ApuDmc apu_dmc;
ApuDmcJump apu_dmc_jump;
uint8_t apu_dmc_last_load;
// Starts equal to countdown_when_current, so nothing is owed and the first cycle is an event.
uint16_t apu_event_countdown = 1;
uint8_t apu_stolen_cycles;

namespace {

constexpr uint8_t STATUS_DMC_ACTIVE = 0x10;
constexpr uint8_t STATUS_FRAME_IRQ = 0x40;
constexpr uint8_t STATUS_DMC_IRQ = 0x80;
constexpr uint8_t FRAME_IRQ_INHIBIT = 0x40;
constexpr int PERIOD_MAX = 0x7FF;

// The cycles that lead up to each step, by mode and region.
constexpr uint16_t apu_frame_steps[2][2][7] = {
    {{7459, 7456, 7458, 7457, 1, 1, 7457}, {8315, 8314, 8312, 8313, 1, 1, 8313}},
    {{1, 7458, 7456, 7458, 7458, 7451, 0}, {1, 8314, 8314, 8312, 8314, 8311, 0}},
};

// Indexed by the top five bits of a length write: 0x08 gives entry 1, which is 254.
constexpr uint8_t apu_length_table[32] = {10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,
                                          12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30};

// The sign by which run_pulse multiplies the volume, so a pulse swings around 0 instead of rising
// from it.
constexpr int8_t apu_duty_table[4][8] = {
    {-1, 1, -1, -1, -1, -1, -1, -1},
    {-1, 1, 1, -1, -1, -1, -1, -1},
    {-1, 1, 1, 1, 1, -1, -1, -1},
    {1, -1, -1, 1, 1, 1, 1, 1},
};

constexpr int16_t apu_triangle_table[32] = {-8, -7, -6, -5, -4, -3, -2, -1, 0,  1,  2,  3,  4,  5,  6,  7,
                                            7,  6,  5,  4,  3,  2,  1,  0,  -1, -2, -3, -4, -5, -6, -7, -8};

// CPU cycles for each shift of the noise register, by region and period index.
constexpr uint16_t apu_noise_periods[2][16] = {
    {4, 8, 16, 32, 64, 96, 128, 160, 202, 254, 380, 508, 762, 1016, 2034, 4068},
    {4, 7, 14, 30, 60, 88, 118, 148, 188, 236, 354, 472, 708, 944, 1890, 3778},
};

// CPU cycles for each bit of a sample, by region and rate index.
constexpr uint16_t apu_dmc_rates[2][16] = {
    {428, 380, 340, 320, 286, 254, 226, 214, 190, 160, 142, 128, 106, 84, 72, 54},
    {398, 354, 316, 298, 276, 236, 210, 198, 176, 148, 132, 118, 98, 78, 66, 50},
};

// By oam_dma_stage.
constexpr uint8_t apu_dmc_stall_cycles[4] = {4, 3, 2, 1};

constexpr struct { double pulse = 0.552, noise = 0.494, triangle = 0.751, dmc = 0.435; } apu_mix_weights;

// --- Units that several channels have --------------------------------------------------------------------

// A divider counts down to 0 and gives a clock as it reloads.
bool clock_divider(uint8_t& divider, uint8_t period) {
    // A period of 3 gives a clock on every fourth call, as 0 is counted as well.
    const bool expired = divider == 0;
    divider = expired ? period : divider - 1;
    return expired;
}

void write_envelope(auto& channel, uint8_t value) {
    // This one bit both halts the length counter and makes the envelope loop.
    channel.halt = value & 0x20;
    channel.constant_volume = value & 0x10;
    channel.envelope_period = value & 0x0F;
}

void clock_envelope(auto& channel) {
    if (channel.envelope_start) {
        channel.envelope_start = 0;
        channel.decay = 15;
        channel.envelope_divider = channel.envelope_period;
    } else if (clock_divider(channel.envelope_divider, channel.envelope_period)) {
        // With halt set, a decay of 0 wraps to 15 and the envelope starts over; otherwise it stays
        // at 0.
        if (channel.decay != 0 || channel.halt) channel.decay = (channel.decay - 1) & 0x0F;
    }
    const uint8_t level = channel.constant_volume ? channel.envelope_period : channel.decay;
    channel.volume = channel.length != 0 ? level : 0;
}

void set_enabled(auto& channel, uint8_t enabled) {
    channel.enabled = enabled;
    // A disabled channel also refuses new lengths in load_length, so it stays at 0 until it is
    // enabled and loaded again.
    if (!enabled) channel.length = 0;
}

// A load that meets a clock of a running counter is lost.
void load_length(auto& channel, uint8_t value) {
    if (channel.enabled && !(apu_frame_counter.length_clocked && channel.length != 0)) {
        channel.length = apu_length_table[value >> 3];
    }
}

void clock_length(uint8_t& length, uint8_t halt) {
    // The test for 0 keeps a finished counter from wrapping to 255.
    if (!halt && length != 0) --length;
}

void write_period_low(auto& channel, uint8_t value) { channel.period = (channel.period & 0x700) | value; }

void write_period_high(auto& channel, uint8_t value) {
    channel.period = ((value & 7) << 8) | (channel.period & 0xFF);
    load_length(channel, value);
}

// --- The channels ----------------------------------------------------------------------------------------

// Runs a channel's timer for some cycles, and returns how often it expired.
unsigned run_timer(uint16_t& timer, unsigned period, unsigned cycles) {
    // The timer holds the cycles left until it expires and is never left at 0, so a call with 0
    // cycles changes nothing.
    if (cycles < timer) [[likely]] {
        timer -= cycles;
        return 0;
    }
    // With 3 on the timer, a period of 10 and 25 cycles, it expires at 3, 13 and 23: beyond is 22,
    // the result 3, and 8 cycles remain.
    const unsigned beyond = cycles - timer;
    timer = period - beyond % period;
    return 1 + beyond / period;
}

// A period that the sweep would carry past its 11 bits is muted, even with the sweep off.
bool is_muted(const ApuPulse& pulse) {
    // A shift of 0 adds the whole period, so 0x400 is already muted: twice that is 0x800, one more
    // than fits.
    const int rise = pulse.sweep_negate ? 0 : pulse.period >> pulse.sweep_shift;
    return pulse.period < 8 || pulse.period + rise > PERIOD_MAX;
}

void run_pulse(ApuPulse& pulse, unsigned cycles) {
    const unsigned steps = run_timer(pulse.timer, pulse.period * 2 + 2, cycles);
    if (steps == 0) return;
    pulse.duty_step = (pulse.duty_step + steps) & 7;
    // The output changes only when the timer expires, so a new volume or duty is first heard at
    // the next duty step.
    pulse.output = is_muted(pulse) ? 0 : apu_duty_table[pulse.duty][pulse.duty_step] * pulse.volume;
}

// Pulse 1 negates in ones' complement, and so sweeps down by one more.
void clock_sweep(ApuPulse& pulse, int extra_fall) {
    const bool due = clock_divider(pulse.sweep_divider, pulse.sweep_period);
    // is_muted also guards the addition, since a period that would pass PERIOD_MAX is not swept at
    // all.
    if (due && pulse.sweep_enable && pulse.sweep_shift != 0 && !is_muted(pulse)) {
        const int change = pulse.period >> pulse.sweep_shift;
        // From a period of 512 with a shift of 1, a falling sweep takes pulse 1 to 255 and pulse 2
        // to 256.
        pulse.period += pulse.sweep_negate ? -change - extra_fall : change;
    }
    // The reload comes after the clock, so a sweep that was due in this half frame is still
    // carried out.
    if (pulse.sweep_reload) pulse.sweep_divider = pulse.sweep_period;
    pulse.sweep_reload = 0;
}

void run_triangle(unsigned cycles) {
    auto& triangle = apu_triangle;
    const unsigned steps = run_timer(triangle.timer, triangle.period + 1, cycles);
    if (steps == 0) return;
    triangle.step = (triangle.step + steps) & 31;
    // When either counter is 0 the output holds its last level, which avoids the click of a drop
    // to 0.
    if (triangle.length != 0 && triangle.linear_counter != 0) {
        triangle.output = triangle.period > 2 ? apu_triangle_table[triangle.step] : 0;  // else ultrasonic
    }
}

void clock_linear_counter() {
    auto& triangle = apu_triangle;
    if (triangle.linear_reload) {
        triangle.linear_counter = triangle.linear_reload_value;
    } else if (triangle.linear_counter != 0) {
        --triangle.linear_counter;
    }
    // While control is set the reload flag stays up, and the counter is filled again each quarter
    // frame instead of running down.
    if (!triangle.control) triangle.linear_reload = 0;
}

void run_noise(unsigned cycles) {
    auto& noise = apu_noise;
    const unsigned period = apu_noise_periods[apu_frame_counter.region][noise.period_index];
    const unsigned steps = run_timer(noise.timer, period, cycles);
    if (steps == 0) return;
    const unsigned tap = noise.short_mode ? 6 : 1;
    // Each shift depends on the one before, so the steps cannot be added up as they are for the
    // other channels. The new bit enters at bit 14, the top of a 15-bit register.
    for (unsigned step = 0; step < steps; ++step) {
        const uint32_t feedback = (noise.shift ^ (noise.shift >> tap)) & 1;
        noise.shift = (feedback << 14) | (noise.shift >> 1);
    }
    const int volume = noise.length != 0 ? noise.volume : 0;
    noise.output = noise.shift & 1 ? -volume : volume;
}

// Plays one bit of the sample; the caller must have seen the timer reach 0. After eight bits the
// buffer moves into the shift register and is marked empty, which lets the same event cycle fetch
// the next byte.
void advance_dmc() {
    auto& dmc = apu_dmc;
    dmc.timer = apu_dmc_rates[apu_frame_counter.region][dmc.rate_index];
    if (!dmc.silence) {
        const int level = dmc.level + (dmc.shift & 1 ? 2 : -2);
        // A step that would leave 0 to 127 is dropped, not clamped: from 126 a set bit leaves the
        // level at 126.
        if (level >= 0 && level <= 127) dmc.level = level;
        dmc.shift >>= 1;
        dmc.output = dmc.level;
    }
    if (--dmc.bits_left != 0) return;
    dmc.bits_left = 8;
    dmc.silence = dmc.buffer_empty;
    if (!dmc.buffer_empty) dmc.shift = dmc.buffer;
    dmc.buffer_empty = 1;
}

void restart_sample() {
    apu_dmc.remaining = apu_dmc.length_register;
    apu_dmc.address = apu_dmc.address_register;
}

bool dmc_wants_byte() { return apu_dmc.buffer_empty && apu_dmc.remaining != 0; }

void fetch_sample_byte() {
    auto& dmc = apu_dmc;
    dmc.buffer = prg_byte(dmc.address);
    dmc.buffer_empty = 0;
    // apu_dmc_repeats_read compares this with 2 to tell whether the fetch fell in an instruction's
    // second cycle.
    dmc.fetch_cycle = cpu.cycles_done;
    dmc.address = dmc.address == 0xFFFF ? 0x8000 : dmc.address + 1;
    if (--dmc.remaining == 0) {
        // A looping sample starts over and raises no interrupt, even with irq_enable set.
        if (dmc.loop) {
            restart_sample();
        } else if (dmc.irq_enable) {
            apu_status |= STATUS_DMC_IRQ;
            cpu_irq_raise(IRQ_DMC);
        }
    }
    const unsigned stall = apu_dmc_stall_cycles[dmc.oam_dma_stage];
    // The bus runs the stolen cycles through its normal cycle, which takes them off the budget
    // again. Adding them here keeps them from shortening the CPU's own share.
    cpu.cycle_budget += stall;
    apu_stolen_cycles += stall;
}

// --- The frame sequencer ---------------------------------------------------------------------------------

enum FrameAction : uint8_t {
    QUARTER = 1,   // envelopes and the linear counter
    HALF = 2,      // length counters and sweeps
    IRQ_FLAG = 4,  // the flag in $4015, which is set in three cycles running
    IRQ_LINE = 8,  // the line, in the second of them
    JUMP_DECAY = 16,
};

// Runs parallel to apu_frame_steps: an entry is carried out when the countdown of the same mode
// and step ends. The five-step row has no seventh entry, as its sequence never reaches step 6.
constexpr uint8_t frame_actions[2][7] = {
    {QUARTER, HALF | QUARTER, QUARTER, IRQ_FLAG, HALF | QUARTER | IRQ_FLAG | IRQ_LINE, IRQ_FLAG,
     QUARTER | JUMP_DECAY},
    {HALF | QUARTER, QUARTER, HALF | QUARTER, QUARTER, 0, JUMP_DECAY},
};

void clock_quarter_frame() {
    clock_envelope(apu_pulse1);
    clock_envelope(apu_pulse2);
    clock_envelope(apu_noise);
    clock_linear_counter();
    if (mapper_hooks.apu_quarter_frame) mapper_hooks.apu_quarter_frame();
}

void clock_half_frame() {
    // Tells load_length that a write landing in this cycle meets the clock. The next event cycle
    // clears it.
    apu_frame_counter.length_clocked = 1;
    apu_pulse_clock_length(apu_pulse1);
    apu_pulse_clock_length(apu_pulse2);
    clock_length(apu_triangle.length, apu_triangle.control);
    clock_length(apu_noise.length, apu_noise.halt);
    if (mapper_hooks.apu_half_frame) mapper_hooks.apu_half_frame();
    clock_sweep(apu_pulse1, 1);
    clock_sweep(apu_pulse2, 0);
    if (mapper_hooks.apu_sweep_step) mapper_hooks.apu_sweep_step();
}

void schedule_frame_step(unsigned step) {
    auto& counter = apu_frame_counter;
    counter.step = step;
    counter.countdown = apu_frame_steps[counter.mode][counter.region][step];
}

void run_frame_step() {
    const auto& counter = apu_frame_counter;
    const uint8_t actions = frame_actions[counter.mode][counter.step];
    // Lengths go before envelopes, because clock_envelope works out the volume from the length: a
    // pulse that runs out here falls silent in this same step.
    if (actions & HALF) clock_half_frame();
    if (actions & QUARTER) clock_quarter_frame();
    if (!(apu_frame_write.applied & FRAME_IRQ_INHIBIT)) {
        if (actions & IRQ_FLAG) apu_status |= STATUS_FRAME_IRQ;
        if (actions & IRQ_LINE) cpu_irq_raise(IRQ_FRAME_COUNTER);
    }
    // Happens once in each pass of the sequence. A decay of 0 keeps the offset, and a decay of 1
    // removes it.
    if (actions & JUMP_DECAY)
        apu_dmc_jump.jump = static_cast<int16_t>((1 - apu_dmc_jump.decay) * apu_dmc_jump.jump);

    // The four-step sequence loops over steps 1 to 6, the five-step one over steps 0 to 5.
    schedule_frame_step(counter.mode == 0 ? counter.step % 6 + 1 : (counter.step + 1) % 6);
}

void acknowledge_frame_irq() {
    apu_status &= ~STATUS_FRAME_IRQ;
    cpu_irq_clear(IRQ_FRAME_COUNTER);
}

void acknowledge_dmc_irq() {
    apu_status &= ~STATUS_DMC_IRQ;
    cpu_irq_clear(IRQ_DMC);
}

void apply_frame_write() {
    const uint8_t value = apu_frame_write.written;
    apu_frame_write.applied = value & 0xC0;
    apu_frame_counter.mode = value >> 7;
    if (value & FRAME_IRQ_INHIBIT) acknowledge_frame_irq();
    // Step 0 of the five-step mode lasts one cycle, so a write with bit 7 set clocks the lengths,
    // sweeps and envelopes almost at once. In the four-step mode the first clock is over 7000
    // cycles away.
    schedule_frame_step(0);
}

// --- Cycles ----------------------------------------------------------------------------------------------

// What apu_event_countdown was when nothing was owed.
uint16_t countdown_when_current = 1;

// All that happens in cycles without an event.
void run_timers(unsigned cycles) {
    run_pulse(apu_pulse1, cycles);
    run_pulse(apu_pulse2, cycles);
    run_triangle(cycles);
    run_noise(cycles);
    // Taken off without a test for expiry: an event is planned no later than the DMC's timer runs
    // out, so owed cycles cannot carry it past 0.
    apu_dmc.timer -= cycles;
    apu_dmc_jump.cycles_since_load += cycles;
}

void run_owed_cycles() {
    // If the event was planned 100 cycles ahead and 60 remain, 40 are owed. A second call in the
    // same cycle finds 0.
    const unsigned owed = countdown_when_current - apu_event_countdown;
    countdown_when_current = apu_event_countdown;
    apu_frame_counter.countdown -= owed;
    run_timers(owed);
}

void plan_event_in(uint16_t cycles) { countdown_when_current = apu_event_countdown = cycles; }

// --- Registers -------------------------------------------------------------------------------------------

// Writes in a game's first frames, or in very quick succession, would only be heard as clicks.
void write_level_jump(uint8_t value) {
    auto& jump = apu_dmc_jump;
    if (ppu.frame_count <= 15 || machine_quit_request || jump.cycles_since_load <= 110) return;
    // Only the difference from the last accepted write moves the offset: with a jump of 10, a last
    // load of 64 and a value of 70 it becomes 16. A dropped write leaves apu_dmc_last_load alone,
    // so the next accepted one makes up for it.
    jump.jump_at_load = jump.jump = jump.jump - apu_dmc_last_load + value;
    jump.cycles_since_load = 0;
    apu_dmc_last_load = value;
}

void write_enables(uint8_t value) {
    apu_status = (apu_status & STATUS_FRAME_IRQ) | (value & 0x1F);
    acknowledge_dmc_irq();
    set_enabled(apu_pulse1, value & 1);
    set_enabled(apu_pulse2, value & 2);
    set_enabled(apu_triangle, value & 4);
    set_enabled(apu_noise, value & 8);
    if (!(value & STATUS_DMC_ACTIVE)) {
        apu_dmc.remaining = 0;
    } else if (apu_dmc.remaining == 0) {
        restart_sample();
    }
}

// The sequencer runs at half the CPU's rate, so a write in an odd cycle has to wait for the next.
void write_frame_counter(uint8_t value) {
    apu_frame_write.written = value;
    if (cpu.odd_cycle) {
        // apu_register_write has already made the next cycle an event, so the pending write is
        // taken up exactly then.
        apu_frame_write.pending = 1;
    } else {
        apply_frame_write();
    }
}

void power_on() {
    apu_frame_counter = {.region = machine_timing.type == MACHINE_PAL};
    apu_frame_write = {};
    apu_pulse1 = apu_pulse2 = {.timer = 1};
    apu_triangle = {.timer = 1};
    // The shift register needs a set bit, for from all zeros the feedback would stay 0 for good.
    apu_noise = {.timer = 1, .shift = 1};
    // The buffer is marked empty so that its 0 is not played as a sample byte, and bits_left must
    // not be 0, or its decrement would wrap.
    apu_dmc = {.timer = 1, .buffer_empty = 1, .bits_left = 8};
    const int whole_decay = 100 / (2 * machine_timing.fps);  // none above 50 frames a second, else all
    apu_dmc_jump.decay = static_cast<float>(whole_decay);
}

}  // namespace

void apu_pulse_write(ApuPulse& pulse, unsigned reg, uint8_t value) {
    switch (reg) {
        case 0:
            pulse.duty = value >> 6;
            write_envelope(pulse, value);
            break;
        case 1:
            pulse.sweep_enable = value & 0x80;
            pulse.sweep_period = (value >> 4) & 7;
            pulse.sweep_negate = value & 0x08;
            pulse.sweep_shift = value & 7;
            pulse.sweep_reload = 1;
            break;
        case 2: write_period_low(pulse, value); break;
        default:
            write_period_high(pulse, value);
            pulse.envelope_start = 1;
            pulse.duty_step = 0;
    }
}

void apu_pulse_enable(ApuPulse& pulse, uint8_t enabled) { set_enabled(pulse, enabled); }
void apu_pulse_clock_envelope(ApuPulse& pulse) { clock_envelope(pulse); }
void apu_pulse_clock_length(ApuPulse& pulse) { clock_length(pulse.length, pulse.halt); }

void apu_pulse_step(ApuPulse& pulse) { run_pulse(pulse, 1); }

void apu_run_event_cycle() {
    auto& counter = apu_frame_counter;
    ++apu_event_countdown;  // this cycle is not one of those owed
    run_owed_cycles();

    counter.length_clocked = 0;
    // A pending write restarts the sequence, so it takes the place of this cycle's count and of
    // any step due in it.
    if (apu_frame_write.pending) {
        apu_frame_write.pending = 0;
        apply_frame_write();
    } else if (--counter.countdown == 0) {
        run_frame_step();
    }
    // The current cycle runs after the sequencer, so a timer that expires now already uses the new
    // volumes and periods.
    run_timers(1);
    if (apu_dmc.timer == 0) advance_dmc();
    if (dmc_wants_byte()) fetch_sample_byte();

    // After a half frame the very next cycle has to be an event, as only an event cycle clears
    // length_clocked. Otherwise the nearer of the sequencer and the DMC decides.
    plan_event_in(counter.length_clocked ? 1 : std::min(counter.countdown, apu_dmc.timer));
}

void apu_catch_up() {
    run_owed_cycles();
    // The caller may change timers or registers after this, which would make an older plan wrong.
    // The event in the next cycle plans afresh.
    plan_event_in(1);
}

void apu_push_sample() {
    // The channels are only read here, so the planned event still holds and need not be moved.
    run_owed_cycles();
    const auto& weights = apu_mix_weights;
    const auto pulses = static_cast<int>((apu_pulse1.output + apu_pulse2.output) * weights.pulse);
    const int dmc = apu_mix_levels(apu_dmc.output, apu_dmc_jump.jump);
    const auto others = static_cast<int>(apu_noise.output * weights.noise
                                         + apu_triangle.output * weights.triangle + dmc * weights.dmc);
    // With both pulses at 15 and the rest at 0, pulses is 16 and so is the level, which becomes a
    // sample of 4096 if no board mixes in its own sound.
    const int16_t level = apu_mix_levels(others, pulses);
    audio_push_sample(mapper_hooks.audio_mix ? mapper_hooks.audio_mix(level) : apu_level_to_sample(level));
}

void apu_register_write(uint16_t address, uint8_t value) {
    // The cycles owed belong to the time before the write and must run with the old register
    // values.
    apu_catch_up();
    if (address < 0x4008)
        return apu_pulse_write(address < 0x4004 ? apu_pulse1 : apu_pulse2, address & 3, value);
    switch (address) {
        case 0x4008:
            apu_triangle.control = value & 0x80;
            apu_triangle.linear_reload_value = value & 0x7F;
            break;
        case 0x400A: write_period_low(apu_triangle, value); break;
        case 0x400B:
            write_period_high(apu_triangle, value);
            apu_triangle.linear_reload = 1;
            break;
        case 0x400C: write_envelope(apu_noise, value); break;
        case 0x400E:
            apu_noise.short_mode = value & 0x80;
            apu_noise.period_index = value & 0x0F;
            break;
        case 0x400F:
            load_length(apu_noise, value);
            apu_noise.envelope_start = 1;
            break;
        case 0x4010:
            apu_dmc.irq_enable = value & 0x80;
            apu_dmc.loop = value & 0x40;
            apu_dmc.rate_index = value & 0x0F;
            if (!apu_dmc.irq_enable) acknowledge_dmc_irq();
            break;
        case 0x4011: write_level_jump(value); break;
        // The address and length registers are only copied by restart_sample, so a sample under
        // way keeps its own. A value of 1 here means 0xC040.
        case 0x4012: apu_dmc.address_register = 0xC000 | (value << 6); break;
        // The length runs from 1 to 4081 bytes.
        case 0x4013: apu_dmc.length_register = value * 16 + 1; break;
        case 0x4015: write_enables(value); break;
        case 0x4017: write_frame_counter(value); break;
        default: break;
    }
}

uint8_t apu_status_read() {
    // No catching up is needed: lengths and the remaining bytes change only in event cycles and
    // register writes, never in owed cycles.
    const uint8_t status = (apu_pulse1.length ? 1 : 0) | (apu_pulse2.length ? 2 : 0)
                           | (apu_triangle.length ? 4 : 0) | (apu_noise.length ? 8 : 0)
                           | (apu_dmc.remaining ? STATUS_DMC_ACTIVE : 0)
                           | (apu_status & (STATUS_FRAME_IRQ | STATUS_DMC_IRQ));
    // Reading clears the frame interrupt after its flag has been taken into the result; the DMC's
    // interrupt stays.
    acknowledge_frame_irq();
    return status;
}

// A reset acts as a write of 0 to $4015 and of the last value again to $4017.
void apu_reset() {
    // Has to precede power_on, or the cycles owed would be taken from the fresh timers, which
    // stand at 1.
    apu_catch_up();
    if (machine_powering_on()) power_on();
    // After power_on the written value is 0, so this selects the four-step mode. It also gives the
    // sequencer its first countdown, which power_on leaves at 0.
    apply_frame_write();
    write_enables(0);
    // write_enables keeps the frame interrupt flag, so it is cleared separately.
    apu_status = 0;
    apu_dmc.silence = 1;
}
