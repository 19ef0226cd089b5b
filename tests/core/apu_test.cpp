/*
 * Tests the APU through its registers, with time counted in CPU cycles: the frame sequencer and
 * its IRQ, lengths, envelope, sweep, pitches, noise, the DMC and resets. Tests boot, poke
 * registers and run until a condition holds; cycles_until gives -1 when its limit passes first.
 * Writing $C0 to $4017 serves as a clock on demand, since it clocks envelopes, sweeps and lengths
 * in the next cycle and keeps the frame IRQ off. The last test plays random register traffic
 * twice, to compare deferred timers with timers run in every cycle.
 */
#include "core/apu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "output/audio.h"
#include "support/console.h"
#include "support/sound.h"

namespace {

// The write lands in an even cycle, and so takes effect at once, unless `odd`.
void write_frame_counter(uint8_t value, bool odd = false) {
    // The poke takes a cycle of its own, so the cycle before it must have the opposite parity.
    if (cpu.odd_cycle == odd) run_cycles(1);
    poke(0x4017, value);
}

bool frame_irq() { return cpu_irq.level & IRQ_FRAME_COUNTER; }

int cycles_until_length_clock() {
    // Compares with the length at the time of the call, so a reload to another value would end the
    // wait as a clock does.
    const uint8_t length = apu_pulse1.length;
    return cycles_until([length] { return apu_pulse1.length != length; });
}

TEST(Apu, FrameIrq) {
    for (const auto& [mode, period] : {std::pair{MODE_NTSC, 29830}, {MODE_PAL, 33254}}) {
        for (const bool odd : {false, true}) {
            boot({.mode = mode});
            write_frame_counter(0x00, odd);
            EXPECT_EQ(cycles_until(frame_irq), period + 1 + odd);
            run_cycles(1);
            EXPECT_EQ(peek(0x4015), 0x40);
            EXPECT_EQ(peek(0x4015), 0x00);
            // The single cycle and the two reads above have already used three cycles of the new
            // period: 29827 remain of 29830.
            EXPECT_EQ(cycles_until(frame_irq), period - 3);
        }
    }
    for (const uint8_t value : {0x40, 0x80}) {
        boot();
        write_frame_counter(value);
        // The limit spans more than two NTSC periods (2 x 29830 = 59660), so a late IRQ would show
        // too.
        EXPECT_EQ(cycles_until(frame_irq, 80'000), -1);
    }
}

TEST(Apu, LengthClocks) {
    const struct {
        ModeSetting mode;
        uint8_t value;
        // Each entry counts from the clock before it. In four-step mode two gaps make a sequence,
        // 14916 + 14914 = 29830; in five-step mode the write clocks at once, and 14914 + 22368 =
        // 37282.
        std::array<int, 3> cycles;
    } cases[] = {{MODE_NTSC, 0x40, {14915, 14916, 14914}},
                 {MODE_NTSC, 0xC0, {1, 14914, 22368}},
                 {MODE_PAL, 0x40, {16629, 16626, 16628}},
                 {MODE_PAL, 0xC0, {1, 16628, 24938}}};
    for (const auto& test : cases) {
        boot({.mode = test.mode});
        // The channel is enabled first, because a length written to a disabled channel is not
        // loaded. The value $08 selects a length of 254.
        poke({{0x4015, 1}, {0x4003, 0x08}});
        write_frame_counter(test.value);
        for (const int cycles : test.cycles) EXPECT_EQ(cycles_until_length_clock(), cycles);
        EXPECT_EQ(apu_pulse1.length, 254 - 3);
    }
}

TEST(Apu, LengthLoadThatMeetsAClockIsLostUnlessTheCounterWasEmpty) {
    for (const bool running : {true, false}) {
        boot();
        poke(0x4015, 1);
        if (running) poke(0x4003, 0x00);
        write_frame_counter(0xC0);
        // This write falls in the very cycle of the length clock. A running counter goes from 10
        // to 9 and the load is lost; an empty one has nothing to count and takes the 254.
        poke(0x4003, 0x08);
        EXPECT_EQ(apu_pulse1.length, running ? 9 : 254);
    }
    boot();
    poke({{0x4015, 1}, {0x4003, 0x00}});
    // LDA #$C0, STA $4017 (clocks in the next cycle or the one after), LDA #$08, STA $4003
    load_program({0xA9, 0xC0, 0x8D, 0x17, 0x40, 0xA9, 0x08, 0x8D, 0x03, 0x40});
    run_instructions(4);
    EXPECT_EQ(apu_pulse1.length, 254) << "a few cycles after the clock";
}

TEST(Apu, EnvelopeDecaysAndLoops) {
    for (const bool loop : {false, true}) {
        boot();
        // A divider value of 1 makes each level last two clocks, and bit 5 makes the envelope
        // loop.
        poke({{0x4015, 8}, {0x400C, static_cast<uint8_t>(loop ? 0x21 : 0x01)}, {0x400F, 0x08}});
        for (int clock = 0; clock < 36; ++clock) {
            write_frame_counter(0xC0);
            run_cycles(1);
            // Clocks 30 and 31 give 0. Clock 32 gives -1, which is 15 again when looping (-1 & 15)
            // and stays 0 otherwise.
            const int level = 15 - clock / 2;
            EXPECT_EQ(apu_noise.volume, loop ? level & 15 : std::max(level, 0));
        }
    }
}

TEST(Apu, PulseOneSweepsDownByOneMore) {
    boot();
    // The value $89 enables the sweep with a shift of 1, downwards: 100 - 50 = 50 for the second
    // pulse, and one less for the first.
    poke({{0x4001, 0x89}, {0x4002, 100}, {0x4005, 0x89}, {0x4006, 100}});
    write_frame_counter(0xC0);
    run_cycles(1);
    EXPECT_EQ(std::pair(apu_pulse1.period, apu_pulse2.period), std::pair(49, 50));
}

TEST(Apu, Pitches) {
    const struct {
        const char* what;
        BusWrites writes;
        // A period p gives 16 x (p + 1) cycles for a pulse and 32 x (p + 1) for the triangle; 0
        // stands for silence. The sweep mutes even without shifting: $500 + $500 = $A00 is above
        // $7FF. A pulse period below 8 is silent as well.
        double cycles_per_wave;
    } cases[] = {
        {"pulse", {{0x4000, 0xBF}, {0x4002, 0xFD}, {0x4003, 0}}, 16 * 254},
        {"a low note with the sweep parked", {{0x4004, 0xBF}, {0x4005, 0x08}, {0x4007, 5}}, 16 * 0x501},
        {"muted by the sweep's target", {{0x4004, 0xBF}, {0x4005, 0x80}, {0x4007, 5}}, 0},
        {"muted by its period", {{0x4000, 0xBF}, {0x4002, 7}, {0x4003, 0}}, 0},
        {"triangle", {{0x4008, 0xFF}, {0x400A, 0xFD}, {0x400B, 0}}, 32 * 254},
    };
    for (const auto& test : cases) {
        boot();
        poke(0x4015, 0x0F);
        poke(test.writes);
        // Long enough to pass the first quarter-frame clock, which loads the triangle's linear
        // counter; until then the triangle does not sound.
        run_cycles(8000);
        const double hertz = test.cycles_per_wave == 0 ? 0 : CPU_HZ / test.cycles_per_wave;
        EXPECT_NEAR(pitch_of(record_sound(0.1)), hertz, 0.5) << test.what;
    }
}

TEST(Apu, NoiseRepeatsAfter32767Or93Steps) {
    for (const auto& [value, steps] : {std::pair<uint8_t, int>{0x00, 32767}, {0x80, 93}}) {
        boot();
        poke(0x400E, value);
        run_cycles(4);
        const uint32_t start = apu_noise.shift;
        // Moves the register off its start value, as the wait below would otherwise end at once.
        // The 7 is these 4 cycles plus 3 to round up, since the start value may be up to 3 cycles
        // old.
        run_cycles(4);
        EXPECT_EQ((cycles_until([start] { return apu_noise.shift == start; }) + 7) / 4, steps);
    }
}

TEST(Apu, DmcPlaysItsSampleAndRaisesItsIrq) {
    boot();  // the ROM is all ones, each a step up
    poke({{0x4010, 0x8F}, {0x4012, 1}, {0x4013, 1}, {0x4015, 0x10}});
    EXPECT_EQ(peek(0x4015), 0x10);
    // Time for 20 bytes at 54 cycles a bit, while the sample has 1 x 16 + 1 = 17. Its 136 steps of
    // 2 are more than enough to reach 126, where the level stays, as another step would pass 127.
    run_cycles(20 * 8 * 54);
    EXPECT_EQ(cpu_irq.level, IRQ_DMC);
    EXPECT_EQ(peek(0x4015), 0x80);
    EXPECT_EQ(record_sound(0.001).back(), 54 * 256) << "126 x 0.435";
    poke(0x4015, 0);
    EXPECT_EQ(cpu_irq.level, 0);
}

TEST(Apu, LevelJumpIsIgnoredEarlyAndInQuickSuccession) {
    boot();
    run_cycles(200);
    poke(0x4011, 100);
    EXPECT_EQ(record_sound(0.001).back(), 0);
    ppu.frame_count = 16;
    // Only the first write counts: 100 x 0.435 is 43 after rounding down.
    poke({{0x4011, 100}, {0x4011, 10}});
    EXPECT_EQ(record_sound(0.001).back(), 43 * 256);
}

TEST(Apu, SoftResetSilencesButKeepsTheSequencerMode) {
    boot();
    poke({{0x4015, 0x1F}, {0x4003, 0x08}, {0x4017, 0x80}});
    ASSERT_EQ(machine_reset(RESET_SOFT), 0);
    EXPECT_EQ(peek(0x4015), 0);
    // More than one four-step period without an IRQ shows that five-step mode outlived the reset.
    EXPECT_EQ(cycles_until(frame_irq, 40'000), -1);
    ASSERT_EQ(machine_reset(RESET_HARD), 0);
    EXPECT_EQ(cycles_until(frame_irq), 29831 - 8);
}

// The timers run in arrears between the cycles in which something happens, or a sample is mixed. A game
// must not be able to tell: random register traffic, with the sound now and then not being mixed, sounds,
// reads and steals cycles the same as when every cycle is run in full.
TEST(Apu, DeferredCyclesChangeNothingAGameCanSeeOrHear) {
    // Static, so that the sink below can reach it without a capture and still be a plain function
    // pointer.
    static std::vector<int> seen;
    const auto listen = [](bool on) {
        audio_set_sink(on ? [](int16_t sample) { seen.push_back(sample); } : AudioSink{}, 11025);
    };
    const auto play = [&listen](bool every_cycle_in_full) {
        seen.clear();
        boot();
        ppu.frame_count = 16;  // the level jump is heard
        if (every_cycle_in_full) mapper_hooks.cpu_cycle = apu_catch_up;
        // The fixed seed gives both runs the same traffic. The number of draws for each access
        // must not depend on the state of the machine, or the runs would drift apart.
        std::mt19937 random(7);
        for (int access = 0; access < 2000; ++access) {
            if (access % 100 == 0) listen(access % 200 == 0);
            // Mostly quick succession, now and then a long quiet stretch.
            const unsigned wait = random() % 8 == 0 ? random() % 20'000 : random() % 300;
            for (unsigned cycle = wait; cycle != 0; --cycle) {
                cpu_tick();
                cpu.cycle_budget = 0;
            }
            const auto address = static_cast<uint16_t>(0x4000 + random() % 0x18);
            const auto value = static_cast<uint8_t>(random());
            // Neither address is written, so no OAM DMA and no pad strobe mix in; the turn goes to
            // a status read, which also acknowledges the frame IRQ.
            if (address == 0x4014 || address == 0x4016) {
                seen.push_back(cpu_bus_read(0x4015));
            } else {
                cpu_bus_write(address, value);
            }
            seen.push_back(cpu.cycle_budget);  // what a DMC fetch stole
            seen.push_back(cpu_irq.level);
            cpu.cycle_budget = 0;
        }
        listen(false);
        mapper_hooks.cpu_cycle = nullptr;
        // Returns a copy, so the first result survives when the second run clears the vector.
        return seen;
    };
    const std::vector<int> deferred = play(false);
    // Two silent runs would be equal too, so the first must contain plenty of loud samples.
    EXPECT_GT(std::count_if(deferred.begin(), deferred.end(), [](int value) { return value > 256; }), 5'000);
    EXPECT_EQ(deferred, play(true));
}

}  // namespace
