// VRC6 (mappers 24 and 26): PRG windows of 16 and 8 KB, eight 1 KB CHR windows, the VRC counter, and three
// sound channels: two pulses and a sawtooth.

#include <cstdlib>

#include "boards/vrc.h"

namespace {

constexpr double vrc6_pulse_weight = 0.752;
constexpr double vrc6_saw_weight = 0.635;

constexpr unsigned CHANNEL_ENABLE = 0x80;
constexpr unsigned IGNORE_DUTY = 0x80;
constexpr unsigned MAX_PERIOD = 0xFFF;
constexpr unsigned PULSE_STEPS = 16;
constexpr unsigned SAW_STEPS = 14;

// A channel takes a step every `period` + 1 cycles, enabled or not.
struct Vrc6PulseChannel {
    uint8_t enabled;
    uint8_t duty;  // the last step that is high
    uint8_t step;
    uint8_t volume;
    uint8_t ignore_duty;
    uint16_t counter;
    uint16_t period;
    int16_t output;
};

struct Vrc6SawChannel {
    uint8_t enabled;
    uint8_t rate;  // added to the accumulator at every second step
    uint8_t step;
    uint8_t accumulator;
    uint16_t counter;
    uint16_t period;
    int16_t output;
};

struct Vrc6Registers {
    VrcCounter irq;
    // Set to 1 in the cycle when the counter fires; step_delayed handles it on the next one,
    // before it steps the counter again.
    uint8_t delay;
    Vrc6PulseChannel pulse1;
    Vrc6PulseChannel pulse2;
    Vrc6SawChannel saw;
};

Vrc6Registers vrc6_registers;
auto& regs = vrc6_registers;

void write_control(Vrc6PulseChannel& pulse, uint8_t value) {
    pulse.volume = value & 0x0F;
    pulse.duty = (value >> 4) & 7;
    pulse.ignore_duty = value & IGNORE_DUTY;
}

void advance(Vrc6PulseChannel& pulse) { pulse.step = (pulse.step + 1) % PULSE_STEPS; }

int level(const Vrc6PulseChannel& pulse) {
    // The wave swings both ways around zero. A duty of 3 holds steps 0 to 3 at +volume and the
    // other 12 of the 16 at -volume, while ignore_duty holds +volume throughout.
    return pulse.ignore_duty || pulse.step <= pulse.duty ? pulse.volume : -pulse.volume;
}

void write_control(Vrc6SawChannel& saw, uint8_t value) { saw.rate = value & 0x3F; }

void advance(Vrc6SawChannel& saw) {
    // Adds at steps 2, 4, 6, 8, 10 and 12, six times in a cycle of 14. A rate of 42 peaks at 252;
    // from 43 upwards the sum passes 255 and wraps in its 8 bits, which distorts the ramp.
    if (saw.step != 0 && saw.step % 2 == 0) saw.accumulator += saw.rate;
    if (++saw.step == SAW_STEPS) saw.step = saw.accumulator = 0;
}

// Dropping three bits leaves 0 to 31, the range that saw_io accepts.
int level(const Vrc6SawChannel& saw) { return saw.accumulator >> 3; }

// Only a write or a step can change the output, so the cycles between them need not look at it.
void update_output(auto& channel) { channel.output = channel.enabled ? level(channel) : 0; }

// The overloads of write_control and level fit this one function to both kinds of channel. A new
// period leaves the running counter alone and counts from the next reload.
void write_channel(auto& channel, unsigned reg, uint8_t value) {
    switch (reg & 3) {
        case 0: write_control(channel, value); break;
        case 1: channel.period = (channel.period & 0xF00) | value; break;
        case 2:
            // Keeps the low eight bits and replaces the upper four: a period of 0x123 and a value
            // of 0x85 give 0x523, with the channel enabled.
            channel.period = (channel.period & 0x0FF) | (value & 0x0F) << 8;
            channel.enabled = value & CHANNEL_ENABLE;
            break;
        default: break;
    }
    update_output(channel);
}

void clock_channel(auto& channel) {
    // The counter must be at least 1 on entry, since a 0 would wrap to 0xFFFF and hold the channel
    // still for 65,536 cycles. The reload below keeps to this even for a period of 0, which steps
    // every cycle.
    if (--channel.counter != 0) return;
    channel.counter = channel.period + 1;
    advance(channel);
    update_output(channel);
}

void write_irq_register(unsigned reg, uint8_t value) {
    switch (reg) {
        case 0xF000: regs.irq.latch = value; break;
        case 0xF001: regs.irq.write_control(value); break;
        case 0xF002: regs.irq.acknowledge(); break;
        default: break;
    }
}

void vrc6_cpu_write(uint16_t address, uint8_t value) {
    // Boards differ in which of A0 and A1 is the low select line, so the same address can reach
    // different registers: $9001 is register 1 on one wiring and register 2 on the other.
    const unsigned reg = board_type == VRC6_A0_A1 ? vrc_register(address, 0, 1) : vrc_register(address, 1, 0);
    switch (reg & 0xF000) {
        case 0x8000: prg_map_16k(PRG_8000, value); break;
        case 0x9000: write_channel(regs.pulse1, reg, value); break;
        case 0xA000: write_channel(regs.pulse2, reg, value); break;
        case 0xB000:
            // The saw uses only the first three registers of its page. The fourth sets the
            // mirroring from bits 2 and 3 of the value.
            if (reg == 0xB003) {
                set_mirroring_vh01(value >> 2);
            } else {
                write_channel(regs.saw, reg, value);
            }
            break;
        case 0xC000: prg_map_8k(PRG_C000, value); break;
        case 0xD000: chr_map_1k(CHR_0000 + (reg & 3), value); break;
        case 0xE000: chr_map_1k(CHR_1000 + (reg & 3), value); break;
        default: write_irq_register(reg, value);
    }
}

void vrc6_cpu_cycle() { regs.irq.step_delayed(regs.delay); }

void vrc6_audio_step() {
    clock_channel(regs.pulse1);
    clock_channel(regs.pulse2);
    clock_channel(regs.saw);
}

int16_t vrc6_audio_mix(int16_t sample) {
    // Each cast drops the fraction before the scaling by 256. Two pulses at 15 give 22.56, kept as
    // 22, and a saw at 31 gives 19.685, kept as 19, so the loudest sum is 41 * 256 = 10496.
    const int pulses = static_cast<int>((regs.pulse1.output + regs.pulse2.output) * vrc6_pulse_weight);
    const int saw = static_cast<int>(regs.saw.output * vrc6_saw_weight);
    return vrc_mix(sample, (pulses + saw) * 256);
}

bool timer_is_valid(const auto& channel) {
    // The lower bound of 1 protects the decrement in clock_channel, and the upper one is the
    // largest reload, MAX_PERIOD + 1.
    return only_bits(channel.enabled, CHANNEL_ENABLE) && channel.period <= MAX_PERIOD && channel.counter >= 1
           && channel.counter <= MAX_PERIOD + 1;
}

int pulse_io(StateIoMode mode, FILE* file, Vrc6PulseChannel& pulse) {
    // The output is stored as well, because after a load nothing recomputes it until the channel's
    // next step or write.
    return state_io(mode, file, pulse.enabled, pulse.duty, pulse.step, pulse.volume, pulse.ignore_duty,
                    pulse.counter, pulse.period, pulse.output)
           || state_require(timer_is_valid(pulse) && pulse.duty <= 7 && pulse.step < PULSE_STEPS
                            && pulse.volume <= 15 && only_bits(pulse.ignore_duty, IGNORE_DUTY)
                            && std::abs(pulse.output) <= 15);
}

int saw_io(StateIoMode mode, FILE* file, Vrc6SawChannel& saw) {
    return state_io(mode, file, saw.enabled, saw.rate, saw.step, saw.accumulator, saw.counter, saw.period,
                    saw.output)
           || state_require(timer_is_valid(saw) && saw.rate <= 0x3F && saw.step < SAW_STEPS && saw.output >= 0
                            && saw.output <= 31);
}

int vrc6_save_state(StateIoMode mode, FILE* file) {
    return regs.irq.save_state(mode, file) || state_io(mode, file, regs.delay)
           || state_require(regs.delay <= 1) || pulse_io(mode, file, regs.pulse1)
           || pulse_io(mode, file, regs.pulse2) || saw_io(mode, file, regs.saw);
}

}  // namespace

void vrc6_init() {
    mapper_hooks.cpu_write = vrc6_cpu_write;
    mapper_hooks.cpu_cycle = vrc6_cpu_cycle;
    mapper_hooks.audio_step = vrc6_audio_step;
    mapper_hooks.audio_mix = vrc6_audio_mix;
    mapper_set_registers(bytes_of(regs), vrc6_save_state);
    // Other resets keep the volumes, periods and enable bits, but the lines below still restart
    // the IRQ, the timers and the pulse duties.
    if (machine_powering_on()) regs = {};
    regs.irq = {};
    // Zero is not a valid count, so each channel starts at 1 and takes its first step on the first
    // clock.
    regs.pulse1.counter = regs.pulse2.counter = regs.saw.counter = 1;
    regs.pulse1.duty = regs.pulse2.duty = 1;
}
