// Sunsoft FME-7 (mapper 69): sixteen commands behind a select and a parameter register, and the three
// square waves of the 5B, which is the same chip with sound.

#include "boards/board.h"
#include "core/apu.h"

namespace {

// Commands 0-7 are the 1 KB CHR banks.
enum Fme7Command : uint8_t {
    COMMAND_PRG_6000 = 8,
    COMMAND_PRG_8000,
    COMMAND_PRG_A000,
    COMMAND_PRG_C000,
    COMMAND_MIRRORING,
    COMMAND_IRQ_CONTROL,
    COMMAND_COUNTER_LOW,
    COMMAND_COUNTER_HIGH,
};

// The bits of COMMAND_PRG_6000.
constexpr uint8_t RAM_ENABLE = 0x80;
constexpr uint8_t RAM_SELECT = 0x40;
constexpr uint8_t ROM_BANK = 0x3F;

constexpr double fme7_mix_weight = 0.252;

// A square wave of 32 steps, each of period + 1 CPU cycles.
struct Sunsoft5bChannel {
    uint8_t tone_disabled;
    uint8_t step;
    uint16_t period;
    uint16_t counter;
    uint16_t volume;
};

struct Fme7Registers {
    uint8_t command;
    uint8_t ram_enable;
    uint8_t ram_select;
    uint32_t rom_offset;  // of the bank at $6000, in bytes
    uint8_t irq_enabled;
    uint8_t counter_enabled;
    uint16_t counter;
    uint8_t delay;
    uint8_t audio_register;
    std::array<Sunsoft5bChannel, 3> channel;
};

Fme7Registers fme7_registers;
auto& regs = fme7_registers;

void select_6000(uint8_t value) {
    regs.ram_enable = value & RAM_ENABLE;
    regs.ram_select = value & RAM_SELECT;
    if (regs.ram_select) {
        prg_ram_map(0);
    } else {
        const unsigned bank = wrap_bank(value & ROM_BANK, prg_8k_last);
        regs.rom_offset = bank * 8 * KB;
        prg_ram_map_rom(bank);
    }
    cpu.prg_ram_readable = !regs.ram_select || regs.ram_enable;
    cpu.prg_ram_writable = regs.ram_select != 0;
}

// Cleared registers stand for ROM bank 0, but also for the RAM that shows until the first command. Only
// the RAM is writable.
bool rom_shows_at_6000() {
    return !regs.ram_select && (regs.ram_enable || regs.rom_offset != 0 || !cpu.prg_ram_writable);
}

void run_command(unsigned command, uint8_t value) {
    switch (command) {
        case COMMAND_PRG_6000: select_6000(value); break;
        case COMMAND_PRG_8000: prg_map_8k(PRG_8000, value); break;
        case COMMAND_PRG_A000: prg_map_8k(PRG_A000, value); break;
        case COMMAND_PRG_C000: prg_map_8k(PRG_C000, value); break;
        case COMMAND_MIRRORING: set_mirroring_vh01(value); break;
        case COMMAND_IRQ_CONTROL:
            // Every write acknowledges, also one that leaves the counter and the IRQ on.
            cpu_irq_clear(IRQ_MAPPER);
            regs.irq_enabled = value & 1;
            regs.counter_enabled = value & 0x80;
            break;
        case COMMAND_COUNTER_LOW: regs.counter = (regs.counter & 0xFF00) | value; break;
        case COMMAND_COUNTER_HIGH: regs.counter = value << 8 | (regs.counter & 0xFF); break;
        default: chr_map_1k(command, value);
    }
}

// The noise and the envelope (registers 6 and 11-15) are not emulated.
void write_sound_register(unsigned reg, uint8_t value) {
    if (reg <= 5) {
        uint16_t& period = regs.channel[reg / 2].period;
        period = reg & 1 ? (value & 15) << 8 | (period & 0xFF) : (period & 0xF00) | value;
    } else if (reg == 7) {
        for (unsigned i = 0; i < regs.channel.size(); i++) regs.channel[i].tone_disabled = value & (1 << i);
    } else if (reg >= 8 && reg <= 10) {
        regs.channel[reg - 8].volume = value & 15;
    }
}

// The enables are meant for $6000-$7FFF alone, but the bus applies them from $4018: this and fme7_cpu_read
// keep the RAM below $6000 in reach.
void fme7_cpu_write(uint16_t address, uint8_t value) {
    switch (address & 0xE000) {
        case 0x4000: cpu_prg_ram[address & 0x1FFF] = value; break;
        case 0x8000: regs.command = value; break;
        case 0xA000: run_command(regs.command & 15, value); break;
        case 0xC000: regs.audio_register = value & 15; break;
        case 0xE000: write_sound_register(regs.audio_register, value); break;
        default: break;
    }
}

uint8_t fme7_cpu_read(uint16_t address, uint8_t value) {
    return address < 0x6000 && !regs.ram_enable ? cpu_prg_ram[address & 0x1FFF] : value;
}

void fme7_cpu_cycle() {
    step_irq_delay(regs.delay);
    if (regs.counter_enabled && --regs.counter == 0 && regs.irq_enabled) regs.delay = 1;
}

void step_channel(Sunsoft5bChannel& channel) {
    if (--channel.counter != 0) return;
    channel.step = (channel.step + 1) & 31;
    channel.counter = channel.period + 1;
}

void fme7_audio_step() {
    step_channel(regs.channel[0]);
    step_channel(regs.channel[1]);
    step_channel(regs.channel[2]);
}

int output(const Sunsoft5bChannel& channel) {
    if (channel.tone_disabled) return 0;
    return bit(channel.step, 4) ? -channel.volume : channel.volume;
}

int16_t fme7_audio_mix(int16_t sample) {
    int sum = 0;
    for (const auto& channel : regs.channel) sum += output(channel);
    return apu_level_to_sample(apu_mix_levels(static_cast<int>(sum * fme7_mix_weight), sample));
}

// A channel as power-on leaves it: silent, and stepping at the next cycle.
constexpr Sunsoft5bChannel IDLE_CHANNEL{.counter = 1};

bool channel_is_valid(const Sunsoft5bChannel& channel, unsigned index) {
    return only_bits(channel.tone_disabled, 1U << index) && channel.step <= 31 && channel.period <= 0xFFF
           && channel.counter >= 1 && channel.counter <= 0x1000 && channel.volume <= 15;
}

// The sound registers came into the file with version 2. An older file leaves them as a power-on does.
int sound_io(StateIoMode mode, FILE* file) {
    auto& [a, b, c] = regs.channel;
    const auto power_on = [] {
        regs.audio_register = 0;
        regs.channel.fill(IDLE_CHANNEL);
    };
    return state_io_since_version2(mode, file, power_on, regs.audio_register, a.tone_disabled, a.step,
                                   a.period, a.counter, a.volume, b.tone_disabled, b.step, b.period,
                                   b.counter, b.volume, c.tone_disabled, c.step, c.period, c.counter,
                                   c.volume)
           || state_require(regs.audio_register <= 15 && channel_is_valid(a, 0) && channel_is_valid(b, 1)
                            && channel_is_valid(c, 2));
}

int fme7_save_state(StateIoMode mode, FILE* file) {
    if (state_io(mode, file, regs.command, regs.ram_enable, regs.ram_select, regs.rom_offset,
                 regs.irq_enabled, regs.counter_enabled, regs.counter, regs.delay)
        || state_require(only_bits(regs.ram_enable, RAM_ENABLE) && only_bits(regs.ram_select, RAM_SELECT)
                         && only_bits(regs.rom_offset, ROM_BANK * 8 * KB) && regs.rom_offset < prg_rom.size()
                         && regs.irq_enabled <= 1 && only_bits(regs.counter_enabled, 0x80)
                         && regs.delay <= 1)) {
        return 1;
    }
    if (mode == STATE_IO_LOAD && rom_shows_at_6000()) prg_ram_map_rom(regs.rom_offset / (8 * KB));
    return sound_io(mode, file);
}

}  // namespace

void fme7_init() {
    mapper_hooks.cpu_write = fme7_cpu_write;
    mapper_hooks.cpu_read = fme7_cpu_read;
    mapper_hooks.cpu_cycle = fme7_cpu_cycle;
    mapper_hooks.audio_step = fme7_audio_step;
    mapper_hooks.audio_mix = fme7_audio_mix;
    mapper_set_registers(bytes_of(regs), fme7_save_state);
    cart_info.hook_low_writes = 1;
    cart_info.prg_ram_pages = 1;
    if (cart_info.quirk == 9 || cart_info.quirk == 10) cart_info.battery_pages = 1;

    if (machine_powering_on()) {
        regs = {};
        prg_ram_map(0);
    }
    for (auto& channel : regs.channel) channel.counter = 1;
}
