/*
 * Drives the FM synthesizer through its two ports and checks it by tables, envelope and phase
 * fields, rendered samples, recorded pitch and saved bytes. The helpers build on each other: a
 * boot clears the global fm_synth, mapper_hooks.audio_rate switches sound on, play writes an
 * instrument and strikes a key, and render pulls samples straight from the synthesizer, past the
 * mixer. Tests that count ticks need one sample per tick, the default of boot_with_audio. The
 * state tests cut the synthesizer's block out of a saved file and compare or damage it by byte
 * offset.
 */
#include "boards/fm/fm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "boards/fm/tables.h"
#include "state/timeline.h"
#include "support/board_cases.h"
#include "support/sound.h"

namespace {

// F-number 172 in block 5 moves the phase by 2752 of 2^18 in each of a second's 49715 ticks.
constexpr double NOTE_HZ = 2752 * 49715.0 / (1 << 18);
// At this output rate one rendered sample advances the synthesizer by one tick, which is what lets
// ticks_in count ticks by counting samples.
constexpr uint16_t ONE_SAMPLE_PER_TICK = 49716;

// A bare sine that starts at once and holds: the modulator never attacks.
constexpr FmInstrument SINE{0x20, 0x21, 0x3F, 0x00, 0x00, 0xF0, 0x00, 0x0F};

// The pair of channel 0. Clearing fm_synth assigns to the same object, so these references stay
// good across boots.
const FmOperator& modulator = fm_synth.operators[0];
const FmOperator& carrier = fm_synth.operators[1];

// The synthesizer outlives cartridges, so each test takes it back to the start of a run.
void boot_with_audio_off(BoardVariant variant = 0) {
    boot({.mapper = 85, .variant = variant});
    fm_synth = {};
}

void boot_with_audio(uint16_t rate = ONE_SAMPLE_PER_TICK) {
    boot_with_audio_off();
    // Without this call the synthesizer stays silent, whatever is written to its registers.
    mapper_hooks.audio_rate(rate);
}

// The first port selects the register and the second gives its value, so the order of the two
// writes matters.
void write_fm(uint8_t reg, uint8_t value) { poke({{0x9010, reg}, {0x9030, value}}); }

// The eight instrument registers are shared by the channels that use instrument 0. Register $30 +
// channel is left alone: after a boot it is 0, which is that instrument at full volume. $1A is the
// key bit $10, block 5 in bits 1-3, and a ninth F-number bit of 0. The key goes down last, when
// pitch and instrument are set.
void play(const FmInstrument& instrument, uint8_t channel = 0) {
    for (uint8_t reg = 0; reg < 8; reg++) write_fm(reg, instrument[reg]);
    write_fm(0x10 + channel, 172);
    write_fm(0x20 + channel, 0x1A);
}

std::vector<int16_t> render(int count) {
    std::vector<int16_t> samples(count);
    std::generate(samples.begin(), samples.end(), fm_render_sample);
    return samples;
}

// The highest sample, not the largest magnitude. The vector must not be empty.
int peak(const std::vector<int16_t>& samples) { return *std::max_element(samples.begin(), samples.end()); }

// Leaves channel 0's carrier in the state that follows. Returns 0 if it is not in the given state,
// and the cap ends the loop for an envelope that would hold forever.
int ticks_in(FmEnvelopeState state) {
    int ticks = 0;
    for (; carrier.env_state == state && ticks < 100'000; ticks++) render(1);
    return ticks;
}

size_t fm_offset() { return board_block_offset() + 9; }

// 1658 bytes are 170 of common state and 12 operators of 124 each.
Bytes fm_block() {
    const Bytes file = save_state();
    return {file.begin() + fm_offset(), file.begin() + fm_offset() + 1658};
}

TEST(Fm, Tables) {
    const auto range = [](const auto& table) {
        const auto [low, high] = std::minmax_element(table.begin(), table.end());
        return std::pair<int, int>(*low, *high);
    };
    EXPECT_EQ(range(fm_am_table), std::pair(0, 25));
    EXPECT_EQ(range(fm_pm_table), std::pair(253, 258));
    EXPECT_EQ(range(fm_attack_curve), std::pair(0, 128));
    EXPECT_EQ(fm_attack_curve[64], 17);
    // Adding 512 to an index flips the sign: 254 gives 8 and 766 gives -8.
    for (const auto& [i, value] :
         {std::pair{0, 2047}, {32, 1025}, {254, 8}, {256, 0}, {512, -2047}, {766, -8}}) {
        EXPECT_EQ(fm_db_to_linear[i], value) << i;
    }
    // An eighth of a cycle is 3.01 dB down.
    for (const auto& [i, value] : {std::pair{0, 255},
                                   {64, 16},
                                   {127, 0},
                                   {191, 16},
                                   {255, 255},
                                   {320, 528},
                                   {511, 767},
                                   {512 + 64, 16},
                                   {512 + 320, 255}}) {
        // The negative half of a wave adds 512 to the entry, so 320 = 256 + 64 holds 16 + 512. The
        // second wave starts at 512 and has 255 there instead, the value at a zero crossing.
        EXPECT_EQ(fm_wave_tables[i], value) << i;
    }
    // F-number x multiple x 2^(block - 1): 511 x 15 x 64. The note that play strikes gives 172 x 1
    // x 16 = 2752.
    EXPECT_EQ(fm_phase_step({.fnum = 511, .block = 7, .ml = 15}), 490560);
    EXPECT_EQ(fm_level({.fnum = 511, .block = 7, .tl = 63, .kl = 3}), 126 + 112);
    EXPECT_EQ(fm_level({.is_carrier = 1, .fnum = 172, .block = 5, .volume = 60, .kl = 2}), 120 + 26);
    EXPECT_EQ(fm_level({.fnum = 172, .block = 1, .kl = 3}), 0);
    EXPECT_EQ(fm_rate_key_scale({.fnum = 256, .block = 5, .kr = 1}), 11);
    // Key scaling 15 adds 15 / 4 = 3 to the rate, which stops at 15, and the remainder 3 makes the
    // factor 4 + 3. A decay then moves by 7 x 2^14 and an attack by 12 times that, while rate 0
    // stands still despite the scaling.
    EXPECT_EQ(fm_env_step({.rate_key_scale = 15, .env_state = FM_ENV_ATTACK, .ar = 14}), 1376256);
    EXPECT_EQ(fm_env_step({.rate_key_scale = 15, .env_state = FM_ENV_DECAY, .dr = 15}), 114688);
    EXPECT_EQ(fm_env_step({.rate_key_scale = 15, .env_state = FM_ENV_DECAY, .dr = 0}), 0);
}

TEST(Fm, ANoteIsInTuneAtEverySampleRate) {
    for (const uint16_t rate : {44100, 22050, 11025}) {
        boot_with_audio(rate);
        play(SINE, 5);
        const auto sound = record_sound(0.1, rate);
        EXPECT_NEAR(pitch_of(sound, rate), NOTE_HZ, 1) << rate;
        EXPECT_NEAR(peak(sound), 4 * 2047, 100);
    }
}

TEST(Fm, OnlyTheVrc7aHasThePorts) {
    boot_with_audio_off(VARIANT_NONE);
    // Sound is switched on, so the silence below comes from the ports and not from a missing
    // set-up.
    mapper_hooks.audio_rate(44100);
    play(SINE);
    EXPECT_EQ(peak(render(200)), 0);
}

// In block 5 a rate r moves an envelope by 6 x 2^(r - 1) of its 2^22 a tick, and an attack by 12 times that.
TEST(Fm, EnvelopeStagesTakeTheirTime) {
    boot_with_audio();
    play({0x20, 0x21, 0x3F, 0x00, 0x00, 0x89, 0x00, 0x4A});
    EXPECT_EQ(ticks_in(FM_ENV_ATTACK), 456);         // 2^22 / 9216
    EXPECT_EQ(ticks_in(FM_ENV_DECAY), 683);          // 2^20 / 1536
    write_fm(0x20, 0x1A);                            // the key is down already
    EXPECT_NEAR(peak(render(500)), 2047 / 3.98, 5);  // 12 dB
    EXPECT_EQ(carrier.env_state, FM_ENV_SUSTAIN);

    write_fm(0x20, 0x0A);
    // The key-off releases the carrier alone.
    EXPECT_EQ(modulator.env_state, FM_ENV_ATTACK);
    EXPECT_EQ(ticks_in(FM_ENV_RELEASE), 1024 + 1);  // 3 x 2^20 / 3072, and one to notice
    EXPECT_EQ(carrier.env_state, FM_ENV_FINISHED);
    // A sample is the mean of the carrier's last two outputs, so one more has to pass before pure
    // silence.
    render(1);
    EXPECT_EQ(render(100), std::vector<int16_t>(100));

    write_fm(0x01, 0x01);  // percussive
    write_fm(0x20, 0x1A);
    // Passes the attack and the decay. With bit 5 of register 1 clear, the carrier then goes on
    // falling at the release rate though the key is down.
    render(456 + 683);
    EXPECT_EQ(ticks_in(FM_ENV_SUSTAIN_RELEASE), 1024 + 1);
}

TEST(Fm, ReleaseRatesAndAnAttackCutShort) {
    struct Release {
        uint8_t tone, key_off;
        uint32_t rate;
    };
    for (const Release& release : {Release{0x21, 0x0A, 10}, Release{0x01, 0x0A, 7}, Release{0x21, 0x2A, 5}}) {
        boot_with_audio();
        play({0x20, release.tone, 0x3F, 0x00, 0x00, 0x89, 0x00, 0x4A});
        render(228);  // half of the attack
        write_fm(0x20, release.key_off);
        // 228 x 9216 is just past 64 x 2^15, and entry 64 of the attack curve is 17: the release
        // starts from the loudness that the attack had reached.
        EXPECT_EQ(carrier.env_phase, 17 << 15);
        EXPECT_EQ(carrier.env_step, 3 << release.rate);
    }
}

TEST(Fm, TheModulatorBendsItselfAndTheCarrier) {
    boot_with_audio();
    play({0x21, 0x21, 0x00, 0x07, 0xF0, 0xF0, 0x00, 0x00});
    // Both phases are at entry 5: 24.25 dB down, 129 steps, 126. The mean with 0 is 63, which takes the
    // carrier to entry 68: 2.60 dB, 13 steps, 1546.
    EXPECT_EQ(fm_render_sample(), 1546 / 2);
    // Entry 10, and 63 / 2 of feedback: 6.34 dB, 33 steps, 1004.
    render(1);
    // The modulator feeds back the mean of its last two outputs.
    EXPECT_EQ(modulator.feedback, (126 + 1004) / 2);
}

TEST(Fm, TremoloVibratoAndHalfSine) {
    boot_with_audio();
    play({0x20, 0xE1, 0x3F, 0x10, 0x00, 0xF0, 0x00, 0x0F});
    render(2048);  // a quarter of the vibrato's cycle, an eighth of the tremolo's
    // The carrier's own level is 0, so this is the tremolo alone.
    EXPECT_EQ(carrier.env_out, 21);
    const uint32_t phase = carrier.phase;
    render(1);
    EXPECT_EQ((carrier.phase - phase) & FM_PHASE_MASK, 2752 * 258 / 256);
    const auto sound = render(500);
    EXPECT_EQ(*std::min_element(sound.begin(), sound.end()), 0);
}

TEST(Fm, RegisterDecoding) {
    boot_with_audio();
    write_fm(0x70, 0x1F);  // as $30: instrument 1, 45 dB down
    play(SINE);
    // Channel 0 is on instrument 1, so the SINE that play wrote has not reached its operators.
    EXPECT_EQ(modulator.ml, 3);
    EXPECT_EQ(carrier.level, 120);
    write_fm(0x30, 0x00);
    EXPECT_EQ(modulator.level, 126);
    write_fm(0x03, 0xC0);
    // The key scaling bits written to register 3 show in the level only after the next pitch
    // write, even one that repeats the same F-number.
    EXPECT_EQ(carrier.level, 0);
    write_fm(0x10, 172);
    EXPECT_EQ(carrier.level, 53);  // 20 dB

    const Bytes before = fm_block();
    for (const uint8_t reg : {0x08, 0x0E, 0x16, 0x1F, 0x26, 0x36, 0xFF}) write_fm(reg, 0xFF);
    EXPECT_EQ(fm_block(), before);
}

TEST(Fm, ALoudMixSaturates) {
    boot_with_audio();
    for (uint8_t channel = 0; channel < FM_CHANNELS; channel++) play(SINE, channel);
    // The first half of the sine, at six times 4 x 2047, and then the second.
    for (const int top : {32767, -32768}) {
        std::vector<int16_t> half(47);
        std::generate(half.begin(), half.end(), [top] { return mapper_hooks.audio_mix(top / 512); });
        // The ends are left out because near a zero crossing the sum need not reach the limit.
        EXPECT_EQ(std::vector(half.begin() + 10, half.begin() + 38), std::vector<int16_t>(28, top));
    }
}

TEST(Fm, OutlivesResetsAndTheTimeline) {
    boot_with_audio(44100);
    // Taken before the note starts, so a timeline that covered the synthesizer would silence it on
    // the way back.
    timeline_take();
    play(SINE);
    timeline_restore(0);
    reset(RESET_HARD);
    boot({.mapper = 85, .variant = 0});
    EXPECT_NEAR(pitch_of(record_sound(0.1)), NOTE_HZ, 1);
}

TEST(Fm, IsSilentUntilTheFirstSetUpWhichResetsIt) {
    boot_with_audio_off();
    play(SINE);
    EXPECT_EQ(mapper_hooks.audio_mix(3), 3 * 256);
    EXPECT_EQ(load_state(save_state()), 0);
    EXPECT_EQ(fm_setup(3'579'545, 44100), 43195U);
    EXPECT_EQ(peak(render(200)), 0);
}

TEST(FmState, Layout) {
    boot_with_audio(44100);
    write_fm(0x35, 0x83);
    play(SINE, 5);
    const Bytes block = fm_block();
    const auto words = [&block](size_t offset, size_t count) {
        std::vector<uint32_t> result(count);
        // The words are not aligned to 4 bytes in the block, hence the copy.
        std::memcpy(result.data(), &block[offset], 4 * count);
        return result;
    };
    using Words = std::vector<uint32_t>;
    EXPECT_EQ(words(0, 8), (Words{0, 0, 0, 48695, 0, 43195, 0, 0}));
    EXPECT_EQ((Bytes{block[37], block[43], block[49], block[163]}), (Bytes{172, 0x1A, 0x83, 0x21}));
    EXPECT_EQ(words(86, 7), (Words{8, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(words(150, 3), (Words{0, 0x10, 0x10}));
    EXPECT_EQ(words(170 + 124 * 10 + 72, 13), (Words{26, 7, 1, 3, 14, 15, 2, 5, 0, 0, 0, 0, 0}));
    // Volume 3 is kept as 3 x 4 = 12 and gives a level of 24. 2752 is the phase step, and 9216 the
    // step of an attack at rate 8.
    EXPECT_EQ(words(170 + 124 * 11, 18),
              (Words{1, 0, 0, 0, 512, 0, 2752, 0, 172, 5, 12, 0, 24, 2, 1, 0, 9216, 0}));
}

TEST(FmState, EveryInstrumentContinuesAsItWasSaved) {
    boot_with_audio(44100);
    for (uint8_t instrument = 0; instrument < 16; instrument++) {
        const uint8_t channel = instrument % FM_CHANNELS;
        // Channels come round again after six instruments, and a key that is still down would not
        // start a new attack.
        write_fm(0x20 + channel, 0);
        write_fm(0x30 + channel, instrument << 4);
        play(SINE, channel);
        render(700);
        const Bytes file = save_state();
        const auto sound = render(300);
        ASSERT_EQ(load_state(file), 0);
        EXPECT_EQ(render(300), sound);
    }
}

TEST(FmState, PlaysInTuneWhateverTheOutputWasAtTheSave) {
    for (const uint16_t rate : {0, 11025}) {
        boot_with_audio_off();
        if (rate != 0) mapper_hooks.audio_rate(rate);
        play(SINE);
        render(10);
        const Bytes file = save_state();

        boot_with_audio_off();
        ASSERT_EQ(load_state(file), 0);
        ASSERT_EQ(load_state(save_state()), 0);

        boot_with_audio(44100);
        // The rate of the running machine must win over the one at the save, or the pitch would be
        // off.
        ASSERT_EQ(load_state(file), 0);
        EXPECT_NEAR(pitch_of(render(4410)), NOTE_HZ, 1) << rate;
    }
}

// A file may hold keys that its registers do not: the next key write of any channel takes them from the
// registers again, so that channel 1 here starts its attack.
TEST(FmState, KeyWritesTakeEveryChannelsKeyFromItsRegister) {
    boot_with_audio(44100);
    Bytes file = save_state();
    const uint32_t key = FM_KEY_BIT;
    // Slots 2 and 3 are the modulator and carrier of channel 1.
    for (const size_t slot : {2, 3}) std::memcpy(&file[fm_offset() + 114 + 4 * slot], &key, 4);
    ASSERT_EQ(load_state(file), 0);
    write_fm(0x20, 0x00);
    write_fm(0x21, 0x1A);
    EXPECT_EQ(fm_synth.carrier(1).env_state, FM_ENV_ATTACK);
}

TEST(FmState, ARefusedFileLeavesTheSynthesizerAsItWas) {
    boot_with_audio(44100);
    play(SINE, 5);
    const Bytes good = save_state();
    // Moves the synthesizer away from the good file, so that even a partly applied load would show
    // in the comparison.
    write_fm(0x15, 99);
    render(100);
    const Bytes before = fm_block();

    // The carrier of channel 5, the last operator in the block.
    constexpr size_t LAST = 170 + 124 * 11;
    const std::vector<std::pair<size_t, uint32_t>> faults{
        {16, 43195},           {28, 12283},      {62, -1},         {66, 16},
        {LAST + 8, 2048},      {LAST + 16, 1},   {LAST + 28, 512}, {LAST + 32, 512},
        {LAST + 36, 8},        {LAST + 40, 64},  {LAST + 52, 16},  {LAST + 56, 7},
        {LAST + 60, 0x400000}, {LAST + 68, 256}, {LAST + 72, 64},  {LAST + 76, 8},
        {LAST + 84, 16},       {LAST + 108, 4},  {LAST + 120, 2},
    };
    for (const auto& [offset, value] : faults) {
        // A fresh copy each time, so that one fault is tested at a time. Block 8 at LAST + 36, for
        // example, is one more than its three bits can hold.
        Bytes file = good;
        std::memcpy(&file[fm_offset() + offset], &value, 4);
        EXPECT_EQ(load_state(file), 1) << offset;
        EXPECT_EQ(fm_block(), before) << offset;
    }
}

}  // namespace
