// VRC7 (mapper 85): three 8 KB PRG windows, eight 1 KB CHR windows, the VRC counter and an FM synthesizer.

#include "boards/fm/fm.h"
#include "boards/vrc.h"

namespace {

// The synthesizer has a resonator of its own, at twice the NTSC CPU clock.
constexpr uint32_t FM_CLOCK_HZ = 3'579'545;
constexpr int FM_GAIN = 4;

struct Vrc7Registers {
    uint8_t fm_index;  // the synthesizer's register that the data port loads
    VrcCounter irq;
    uint8_t delay;
};

Vrc7Registers vrc7_registers;
auto& regs = vrc7_registers;

// Only the VRC7A decodes A5, which tells the synthesizer's data port from its index port.
unsigned vrc7_register(uint16_t address) {
    return board_type == VRC7A ? vrc_register(address, 4, 3) | (address & 0x20) : vrc_register(address, 3, 4);
}

void vrc7_cpu_write(uint16_t address, uint8_t value) {
    switch (vrc7_register(address)) {
        case 0x8000: prg_map_8k(PRG_8000, value); break;
        case 0x8001: prg_map_8k(PRG_A000, value); break;
        case 0x9000: prg_map_8k(PRG_C000, value); break;
        case 0x9001: regs.fm_index = value; break;
        case 0x9021: fm_write_register(regs.fm_index, value); break;
        case 0xA000: chr_map_1k(CHR_0000, value); break;
        case 0xA001: chr_map_1k(CHR_0400, value); break;
        case 0xB000: chr_map_1k(CHR_0800, value); break;
        case 0xB001: chr_map_1k(CHR_0C00, value); break;
        case 0xC000: chr_map_1k(CHR_1000, value); break;
        case 0xC001: chr_map_1k(CHR_1400, value); break;
        case 0xD000: chr_map_1k(CHR_1800, value); break;
        case 0xD001: chr_map_1k(CHR_1C00, value); break;
        case 0xE000: set_mirroring_vh01(value); break;
        case 0xE001: regs.irq.latch = value; break;
        case 0xF000: regs.irq.write_control(value); break;
        case 0xF001: regs.irq.acknowledge(); break;
        default: break;
    }
}

void vrc7_cpu_cycle() { regs.irq.step_delayed(regs.delay); }

void vrc7_audio_rate(uint16_t rate) { fm_setup(FM_CLOCK_HZ, rate); }

int16_t vrc7_audio_mix(int16_t sample) { return vrc_mix(sample, FM_GAIN * fm_render_sample()); }

int vrc7_save_state(StateIoMode mode, FILE* file) {
    return state_io(mode, file, regs.fm_index) || regs.irq.save_state(mode, file)
           || state_io(mode, file, regs.delay) || state_require(regs.delay <= 1) || fm_save_state(mode, file);
}

}  // namespace

// No reset reaches the synthesizer: a note sounds on until a game writes its registers.
void vrc7_init() {
    mapper_hooks.cpu_write = vrc7_cpu_write;
    mapper_hooks.cpu_cycle = vrc7_cpu_cycle;
    mapper_hooks.audio_rate = vrc7_audio_rate;
    mapper_hooks.audio_mix = vrc7_audio_mix;
    mapper_set_registers(bytes_of(regs), vrc7_save_state);
    mapper_state.side_regs = bytes_of(fm_synth);
    if (machine_powering_on()) regs = {};
    regs.irq = {};
}
