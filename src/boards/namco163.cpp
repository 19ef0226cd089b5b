// Namco 163 (mapper 19): nametables from CHR ROM, a cycle counter, and up to eight wavetable channels whose
// waves and registers share 128 bytes of RAM.

#include <span>

#include "boards/board.h"
#include "core/apu.h"

namespace {

// Maps banks and nametables from CPU writes, counts CPU cycles up to an interrupt, and plays
// wavetable channels. Sound data written at $4800 is stored, split into two samples and, in the
// upper half of the RAM, also decoded as a channel register. The audio step merely counts cycles
// owed; sound_catch_up plays them before a sound write, a mix or a state transfer, so each span is
// heard with the settings it had. The quirks mark games with fixed mirroring or battery RAM, and
// other boards go to namco118_init.
enum Namco163Quirk : GameQuirk { FIXED_VERTICAL = 8, FIXED_HORIZONTAL = 9, BATTERY_RAM = 10 };

// While in_chr is 1, the window shows CHR ROM from chr_offset, a byte offset in whole KB. A switch
// to CIRAM clears in_chr but leaves the old offset.
struct Namco163Nametable {
    uint32_t in_chr;
    uint32_t chr_offset;
};

// wave_address and step count nibbles, not bytes, and together index the 256 samples. The counter
// stays above 0 while the frequency is not 0, which run_channel relies on.
struct Namco163Channel {
    uint8_t active;
    uint8_t playing;
    uint16_t wave_address;
    uint32_t frequency;
    uint32_t period;   // CPU cycles per sample of the wave
    uint32_t counter;  // those left of the current one
    uint8_t length;    // 4..32; until it is first set, 0 stands for 256
    uint8_t step;
    uint16_t volume;
    int16_t output;
};

struct Namco163Sound {
    std::array<uint8_t, 128> sound_ram;
    uint8_t sound_address;
    uint8_t auto_increment;
    uint8_t first_channel;             // those from here to 7 are in use
    std::array<uint8_t, 256> samples;  // the nibbles of sound_ram
    std::array<Namco163Channel, 8> channel;
    uint32_t cycles_owed;  // the channels are run in spans, whenever someone could tell
};

struct Namco163Registers {
    std::array<Namco163Nametable, 4> nametable;
    uint8_t irq_pending;
    uint32_t irq_counter;  // bit 15 lets the rest count
    Namco163Sound sound;
};

Namco163Registers namco163_registers;
auto& regs = namco163_registers;
auto& sound = namco163_registers.sound;

// Sound

constexpr unsigned CHANNEL_REGISTERS = 0x40;  // eight bytes for each channel, up to the end of the RAM
constexpr unsigned LOWEST_SAMPLE = 8;         // the lower half of a wave is cut off
constexpr double CHANNEL_WEIGHT = 0.694;

// The chip serves one channel every 15 cycles, and adds the frequency to a phase with 16 bits of fraction.
constexpr uint32_t PERIOD_PER_CHANNEL = 15 * 65536;

// With the sound off nobody listens, but the debt must not grow for ever.
constexpr uint32_t MOST_CYCLES_OWED = 4096;

std::span<Namco163Channel> channels_in_use() { return std::span(sound.channel).subspan(sound.first_channel); }

// Takes one sample each time the counter runs out. With 5 cycles left, a period of 20 and 30
// cycles to run, it takes two samples and leaves the counter at 15. A period of 0 would loop for
// ever; the highest frequency, 0x3FFFF, still gives 3 with one channel in use.
void run_channel(Namco163Channel& channel, uint32_t cycles) {
    while (cycles >= channel.counter) {
        cycles -= channel.counter;
        channel.counter = channel.period;
        channel.output = sound.samples[(channel.wave_address + channel.step) & 0xFF];
        // A length of 0 works because step has eight bits: after 255 it wraps to 0, which equals
        // the length.
        if (++channel.step == channel.length) channel.step = 0;
    }
    channel.counter -= cycles;
}

// Call this before changing anything that run_channel reads, or cycles already past would be
// played with the new values. Channels that are not playing stand still, and their share of the
// debt is dropped.
void sound_catch_up() {
    for (Namco163Channel& channel : channels_in_use()) {
        if (channel.playing) run_channel(channel, sound.cycles_owed);
    }
    sound.cycles_owed = 0;
}

void namco163_audio_step() {
    if (++sound.cycles_owed == MOST_CYCLES_OWED) sound_catch_up();
}

int16_t namco163_audio_mix(int16_t sample) {
    sound_catch_up();
    int level = 0;
    for (const Namco163Channel& channel : channels_in_use()) {
        // Only the top two bits of the volume count here, so volumes 1 to 3 add nothing. A sample
        // of 15 at volume 15 adds 15 * 3 * 0.694 = 31.23, and the sum is cut to an integer after
        // each channel.
        if (channel.playing)
            level = static_cast<int>(level + channel.output * (channel.volume >> 2) * CHANNEL_WEIGHT);
    }
    return apu_level_to_sample(apu_mix_levels(sample, level));
}

void set_frequency_byte(Namco163Channel& channel, unsigned shift, uint32_t value) {
    const uint32_t frequency = (channel.frequency & ~(0xFFU << shift)) | (value << shift);
    // Writing the same frequency again does not restart the current sample. With one channel in
    // use, 0x10000 gives 983040 / 65536 = 15 cycles per sample; with eight in use, 120. At 0 the
    // old period stays, and the caller stops the channel.
    if (frequency != channel.frequency && frequency != 0) {
        channel.period = channel.counter = channels_in_use().size() * PERIOD_PER_CHANNEL / frequency;
    }
    channel.frequency = frequency;
}

void set_length(Namco163Channel& channel, uint8_t length) {
    // Restarting the wave keeps step below the new length; otherwise the equality test in
    // run_channel could miss the end.
    if (length != channel.length) channel.step = 0;
    channel.length = length;
}

// The other channels keep their periods until they are next written.
void set_channel_count(unsigned count) {
    sound.first_channel = 8 - count;
    for (unsigned number = 0; number < 8; ++number)
        sound.channel[number].active = number >= sound.first_channel;
}

void write_channel_register(unsigned number, unsigned reg, uint8_t value) {
    Namco163Channel& channel = sound.channel[number];
    switch (reg) {
        case 0: set_frequency_byte(channel, 0, value); break;
        case 2: set_frequency_byte(channel, 8, value); break;
        case 4:
            set_frequency_byte(channel, 16, value & 3);
            // The three bits count down from the longest wave: 0 gives 32 samples, 5 gives 12 and
            // 7 gives 4.
            set_length(channel, (8 - ((value >> 2) & 7)) * 4);
            break;
        case 6: channel.wave_address = value; break;
        case 7:
            channel.volume = value & 15;
            // The last channel's volume byte also holds the channel count. 0x3F sets volume 15 and
            // four channels, so first_channel becomes 4. This must come before playing is worked
            // out below, which depends on active.
            if (number == 7) set_channel_count(((value >> 4) & 7) + 1);
            break;
        default: break;
    }
    // Only the channel being written is updated. One that a smaller count took out of use may keep
    // playing set, but channels_in_use leaves it out.
    channel.playing = channel.active && channel.frequency != 0 && channel.volume != 0;
}

// The address for an access to the data port.
unsigned next_sound_address() {
    const unsigned address = sound.sound_address;
    sound.sound_address = (address + sound.auto_increment) & 0x7F;
    return address;
}

// Each byte holds two samples, low nibble first: 0x3C at address 0x10 sets samples[0x20] to 12 and
// samples[0x21] to 8, raised from 3. Address 0x46 is also register 6 of channel 0.
void write_sound_data(uint8_t value) {
    sound_catch_up();
    const unsigned address = next_sound_address();
    sound.sound_ram[address] = value;
    sound.samples[2 * address] = std::max<unsigned>(value & 15, LOWEST_SAMPLE);
    sound.samples[2 * address + 1] = std::max<unsigned>(value >> 4, LOWEST_SAMPLE);
    if (address >= CHANNEL_REGISTERS)
        write_channel_register((address - CHANNEL_REGISTERS) / 8, address & 7, value);
}

// Banks and the counter

constexpr uint32_t COUNTER_ENABLE = 0x8000;
constexpr uint32_t COUNTER_END = 0xFFFF;

bool has_fixed_mirroring() {
    return cart_info.quirk == FIXED_VERTICAL || cart_info.quirk == FIXED_HORIZONTAL;
}

void write_nametable(unsigned window, uint8_t value) {
    if (has_fixed_mirroring()) return;
    Namco163Nametable& source = regs.nametable[window];
    source.in_chr = value < 0xE0;
    if (source.in_chr) {
        // Wrapped so that the offset stays inside the ROM, as the state check demands.
        source.chr_offset = wrap_bank(value, chr_1k_last) * KB;
        nametable_map_chr(window, value);
    } else {
        nametable_map_ciram(window, value & 3);
    }
}

// Writing either half of the counter also acknowledges the interrupt.
void write_counter(uint32_t counter) {
    regs.irq_counter = counter;
    cpu_irq_clear(IRQ_MAPPER);
}

// Every register takes up 2 KB of addresses.
void namco163_cpu_write(uint16_t address, uint8_t value) {
    const unsigned index = (address >> 11) & 7;
    // This test must come first: $F800 lies within the range of the PRG branch below, where it
    // would map window 3.
    if (address >= 0xF800) {
        sound.sound_address = value & 0x7F;
        sound.auto_increment = bit(value, 7);
    } else if (address >= 0xE000) {
        prg_map_8k(index & 3, value & 0x3F);
    } else if (address >= 0xC000) {
        write_nametable(index, value);
    } else if (address >= 0x8000) {
        chr_map_1k(index, value);
    } else {
        switch (address & 0xF800) {
            case 0x4800: write_sound_data(value); break;
            case 0x5000: write_counter((regs.irq_counter & 0xFF00) | value); break;
            case 0x5800: write_counter((regs.irq_counter & 0x00FF) | (value << 8)); break;
            default: break;
        }
    }
}

uint8_t namco163_cpu_read(uint16_t address, uint8_t value) {
    switch (address & 0xF800) {
        // Reads move the address on too, just as writes do.
        case 0x4800: return sound.sound_ram[next_sound_address()];
        case 0x5000: return regs.irq_counter & 0xFF;
        case 0x5800: return regs.irq_counter >> 8;
        default: return value;
    }
}

void namco163_cpu_cycle() {
    // The delay is stepped before the counter, so one that starts in this cycle is first stepped
    // in the next. A counter set to 0xFFFE starts it after one cycle, then stays at 0xFFFF until
    // written.
    step_irq_delay(regs.irq_pending);
    if (regs.irq_counter < COUNTER_ENABLE || regs.irq_counter == COUNTER_END) return;
    if (++regs.irq_counter == COUNTER_END) regs.irq_pending = 1;
}

// State

int state_io_nametable(StateIoMode mode, FILE* file, unsigned window) {
    Namco163Nametable& source = regs.nametable[window];
    if (state_io(mode, file, source.in_chr, source.chr_offset)
        || state_require(source.in_chr <= (has_fixed_mirroring() ? 0 : 1) && source.chr_offset % KB == 0
                         && source.chr_offset / KB <= chr_1k_last)) {
        return 1;
    }
    // The window is mapped only after the offset has passed the check.
    if (mode == STATE_IO_LOAD && source.in_chr) nametable_map_chr(window, source.chr_offset / KB);
    return 0;
}

// 0 marks a sample not written since the sound was last reset; written ones are at least
// LOWEST_SAMPLE.
bool is_sample(int value) { return value == 0 || (value >= int{LOWEST_SAMPLE} && value <= 15); }

// The checks on counter, step and length keep run_channel's loop finite and its wave within
// bounds. The longest period belongs to frequency 1 with eight channels.
int state_io_channel(StateIoMode mode, FILE* file, Namco163Channel& c) {
    return state_io(mode, file, c.active, c.playing, c.wave_address, c.frequency, c.period, c.counter,
                    c.length, c.step, c.volume, c.output)
           || state_require((c.active | c.playing) <= 1 && c.wave_address <= 0xFF && c.frequency <= 0x3FFFF
                            && c.period <= 8 * PERIOD_PER_CHANNEL && c.counter <= c.period
                            && (c.frequency == 0 ? !c.playing : c.counter != 0) && c.length <= 32
                            && c.length % 4 == 0 && (c.length == 0 || c.step < c.length) && c.volume <= 15
                            && is_sample(c.output));
}

int namco163_save_state(StateIoMode mode, FILE* file) {
    // This leaves cycles_owed at 0, so it need not be stored, and a load does not inherit an old
    // debt.
    sound_catch_up();
    for (unsigned window = 0; window < 4; ++window) {
        if (state_io_nametable(mode, file, window)) return 1;
    }
    if (state_io(mode, file, regs.irq_pending, regs.irq_counter, sound.sound_ram, sound.sound_address,
                 sound.auto_increment, sound.first_channel, sound.samples)
        || state_require((regs.irq_pending | sound.auto_increment) <= 1 && regs.irq_counter <= COUNTER_END
                         && sound.sound_address <= 0x7F && sound.first_channel <= 7
                         && std::all_of(sound.samples.begin(), sound.samples.end(), is_sample))) {
        return 1;
    }
    for (Namco163Channel& channel : sound.channel) {
        if (state_io_channel(mode, file, channel)) return 1;
    }
    return 0;
}

}  // namespace

void namco_init() {
    if (board_type != NAMCO_163) return namco118_init();

    mapper_hooks.cpu_write = namco163_cpu_write;
    mapper_hooks.cpu_read = namco163_cpu_read;
    mapper_hooks.cpu_cycle = namco163_cpu_cycle;
    mapper_hooks.audio_step = namco163_audio_step;
    mapper_hooks.audio_mix = namco163_audio_mix;
    mapper_set_registers(bytes_of(regs), namco163_save_state);
    // The sound and counter registers lie at $4800-$5FFF, below the usual $8000.
    cart_info.hook_low_writes = 1;

    if (machine_powering_on()) {
        release_nametables();
        regs = {};
    }
    regs.irq_pending = 0;
    // Sound is cleared on a reset as well, while the nametables and the counter's value survive
    // it. No channel is active until the count is written, even though first_channel is 7.
    sound = {.auto_increment = 1, .first_channel = 7};

    if (has_fixed_mirroring()) set_mirroring_horizontal_if(cart_info.quirk == FIXED_HORIZONTAL);
    if (cart_info.quirk == BATTERY_RAM) cart_info.prg_ram_pages = cart_info.battery_pages = 1;
}
