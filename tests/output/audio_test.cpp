/*
 * Tests the sound output by counting cycles and samples. In most tests the device is paused: the
 * fixture pushes numbered samples as they fall due and calls the SDL callback itself, so a lost or
 * repeated sample breaks the count. A chunk reaches the ring only when the first sample of the
 * next one is pushed, which is why tests make one sample more than whole chunks. Other tests let
 * SDL write to a file or put a sink in the device's place.
 */
#include "output/audio.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "cartridge/mapper.h"
#include "core/host.h"
#include "core/timing.h"
#include "output/timer.h"
#include "support/console.h"
#include "support/environment.h"
#include "support/sound.h"

namespace {

using Samples = std::vector<int16_t>;
using testing::ElementsAre;

// Indexed by SampleRateSetting, so the order must be that of its values.
constexpr uint16_t RATES[] = {44100, 22050, 11025};

// Globals, because the sink and the board's hook are lambdas without captures and cannot reach the
// fixture.
Samples sunk;
std::vector<int> rates_told;

class Audio : public testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so audio_quit is called while the dummy
    // driver is still selected.
    void TearDown() override {
        audio_set_sink(nullptr, 0);
        audio_quit();
        general_settings.audio_enabled = 0;
    }

    static void choose(SampleRateSetting rate, ChannelsSetting channels) {
        general_settings.audio_enabled = 1;
        general_settings.sample_rate = rate;
        general_settings.channels = channels;
    }

    // With SDL's thread paused, so that the test decides when the device plays.
    void open_paused(SampleRateSetting rate, ChannelsSetting channels) {
        choose(rate, channels);
        ASSERT_EQ(audio_open(), 0);
        SDL_PauseAudio(1);
        last_sample = 0;
    }

    // One cycle of an APU whose samples count up from 1.
    bool cycle() {
        if (!audio_sample_due()) return false;
        audio_push_sample(++last_sample);
        return true;
    }

    // Counts only the cycles that gave a sample. With neither a device nor a sink nothing falls
    // due, and this would not return.
    void make_samples(int count) {
        while (count > 0) count -= cycle();
    }

    static Samples play(size_t values) {
        Samples stream(values);
        audio_sdl_callback(&audio_output.ring, reinterpret_cast<uint8_t*>(stream.data()), values * 2);
        return stream;
    }

    static Samples counting(int first, int count) {
        Samples samples(count);
        std::iota(samples.begin(), samples.end(), first);
        return samples;
    }

    static void listen_as_the_board() {
        rates_told.clear();
        mapper_hooks.audio_rate = [](uint16_t rate) { rates_told.push_back(rate); };
    }

    int16_t last_sample = 0;
    ScopedVariable driver{"SDL_AUDIODRIVER", "dummy"};
};

TEST_F(Audio, ChunkTakesItsWorkedNumberOfCycles) {
    boot();
    pace.fps = 60;
    // An empty ring steers by -0.225, so a sample takes (60 - 0.225) * 29829.545 / 44100 = 40.432
    // cycles and a chunk of 1024 takes 41403. At 11025 Hz a chunk has 512 samples.
    for (const auto& [rate, cycles] : {std::pair{SAMPLE_RATE_44100, 41403}, {SAMPLE_RATE_11025, 82805}}) {
        open_paused(rate, CHANNELS_MONO);
        int taken = 0;
        for (cycle(); audio_output.ring.chunks_ready == 0; cycle()) ++taken;
        EXPECT_NEAR(taken, cycles, 1);
        EXPECT_EQ(last_sample, audio_output.chunk_samples + 1);
    }
}

TEST_F(Audio, WaitingChunksSteerTheSampleClock) {
    const struct {
        ModeSetting mode;
        double fps, cycles_per_frame;
        std::vector<double> offsets;  // the fifth chunk empties the ring and steers nothing
    } regions[] = {{MODE_NTSC, 57, 29829.545, {-0.225, -0.19, -0.155, 0.195, 0.475, 0.475, -0.19}},
                   {MODE_PAL, 50, 33252.14, {-0.125, -0.09, -0.055, 0.295, 0.575, 0.575, -0.09}}};
    for (const auto& region : regions) {
        boot({.mode = region.mode});
        open_paused(SAMPLE_RATE_22050, CHANNELS_MONO);
        make_samples(1);
        for (const double offset : region.offsets) {
            // Nothing plays, so each further 512 samples leave one more chunk waiting. A fuller
            // ring makes samples last longer: on NTSC 76.806 cycles with none waiting, 77.753 with
            // four.
            EXPECT_NEAR(audio_output.cycles_per_sample,
                        (region.fps + offset) * region.cycles_per_frame / 22050, 1e-4);
            make_samples(512);
        }
    }
}

TEST_F(Audio, CountdownFallsOnTheCyclesOfADivisionInEveryCycle) {
    boot();
    for (int fps = 44; fps <= 60; ++fps) {
        pace.fps = fps;
        open_paused(static_cast<SampleRateSetting>(fps % 3), CHANNELS_MONO);
        uint32_t counter = 0;
        int last_index = -1;
        for (int chunks = 0; chunks < 6;) {
            // A sample is due when the whole part of this quotient moves on. It must be worked out
            // before cycle() is called, since the sample that ends a chunk may change
            // cycles_per_sample.
            int index = static_cast<int>(static_cast<float>(counter++) / audio_output.cycles_per_sample);
            const bool due = index != last_index;
            if (index >= audio_output.chunk_samples) {
                // The cycle that opens a chunk has already given its first sample. The next one is
                // counted as 0 again, finds the same index and gives none.
                counter = index = 0;
                ++chunks;
            }
            last_index = index;
            if (cycle() != due) FAIL() << fps << " fps, chunk " << chunks << ", cycle " << counter;
        }
    }
}

TEST_F(Audio, RightChannelIsTheLeftOneChunkLater) {
    boot();
    open_paused(SAMPLE_RATE_22050, CHANNELS_STEREO);
    make_samples(1);
    for (int chunk = 0; chunk < 10; ++chunk) {
        make_samples(512);
        Samples expected;
        // In the first chunk the right channel is silent; the second chunk begins with the pair
        // 513 and 1.
        for (const int16_t left : counting(chunk * 512 + 1, 512)) {
            expected.insert(expected.end(), {left, static_cast<int16_t>(std::max(left - 512, 0))});
        }
        ASSERT_EQ(play(1024), expected) << chunk;
    }
}

TEST_F(Audio, HoldsTheLevelWhenDryAndDropsTheBacklogWhenFarAhead) {
    boot();
    open_paused(SAMPLE_RATE_22050, CHANNELS_MONO);
    make_samples(512);
    EXPECT_EQ(play(512), Samples(512, 0));
    make_samples(1);
    EXPECT_EQ(play(512), counting(1, 512));
    EXPECT_EQ(play(512), Samples(512, 0x0202));  // the last sample was $0200

    // Chunks two to six pile up, and the fifth of these empties the ring. Samples 513 to 3072 are
    // lost, and the sound goes on with 3073.
    make_samples(5 * 512);
    EXPECT_EQ(play(512), Samples(512, 0x0202));
    make_samples(512);
    EXPECT_EQ(play(512), counting(6 * 512 + 1, 512));
}

// The emulation delivers a frame at a time and the device takes a buffer at a time, each by its own clock.
TEST_F(Audio, NoGapsWhateverTheDevicesBufferAndDrift) {
    const struct {
        size_t buffer;
        double speed;
    } devices[] = {{1024, 1.0}, {1024, 1.002}, {1024, 0.997}, {940, 1.0}, {256, 1.0}, {1100, 1.0}};
    boot();
    for (const auto& device : devices) {
        open_paused(SAMPLE_RATE_44100, CHANNELS_MONO);
        make_samples(2 * 1024 + 1);
        int16_t expected = 1;
        double wanted = 0;
        for (int frame = 0; frame < 150; ++frame) {
            for (int i = 0; i < 29830; ++i) cycle();
            // At normal speed the device wants 773.7 samples a frame but takes whole buffers. With
            // 1024, it takes none after the first frame and one after the second, which leaves
            // 523.4.
            for (wanted += 44100 * device.speed / 57; wanted >= device.buffer; wanted -= device.buffer) {
                for (const int16_t sample : play(device.buffer)) {
                    // Both counters are 16 bits wide and pass 32767 during the run, so they have
                    // to wrap alike.
                    if (sample != expected++)
                        FAIL() << device.buffer << " at " << device.speed << ", frame " << frame;
                }
            }
        }
    }
}

TEST_F(Audio, PulseComesOutOfTheDeviceAtItsPitch) {
    const std::string path = test_folder() + "/device.raw";
    const ScopedVariable disk{"SDL_AUDIODRIVER", "disk"}, file{"SDL_DISKAUDIOFILE", path},
        delay{"SDL_DISKAUDIODELAY", "1"};
    boot();
    // $4015 comes first, since $4003 loads the length counter only while the channel is enabled.
    // $BF sets a constant volume and halts that counter, so the tone does not end. The timer of
    // $7F gives a period of 16 * 128 cycles, here about 828.9 Hz.
    poke({{0x4015, 0x01}, {0x4001, 0x08}, {0x4000, 0xBF}, {0x4002, 0x7F}, {0x4003, 0x00}});
    // At 57 frames a second, with the three steerings that the four chunks are made under.
    const double pitch = (57 + (-0.225 - 0.19 - 0.155 + 0.195) / 4) * 29829.545 / (16 * 128);

    for (const auto rate : {SAMPLE_RATE_44100, SAMPLE_RATE_22050, SAMPLE_RATE_11025}) {
        for (const auto channels : {CHANNELS_MONO, CHANNELS_STEREO}) {
            SCOPED_TRACE(testing::Message() << RATES[rate] << " Hz, channels: " << int{channels});
            choose(rate, channels);
            ASSERT_EQ(audio_open(), 0);
            const size_t chunk = audio_output.chunk_samples;

            // The lock holds the device up, so the result does not depend on how busy this computer is.
            SDL_LockAudio();
            // At 11025 Hz four chunks take about 315,000 cycles, so the limit leaves room even for
            // the slowest rate.
            ASSERT_GT(cycles_until([] { return audio_output.ring.chunks_ready == 4; }, 400'000), 0);
            // The count is read under the lock, which is let go for a millisecond at a time so
            // that the callback can drain the ring.
            while (audio_output.ring.chunks_ready > 0) {
                SDL_UnlockAudio();
                SDL_Delay(1);
                SDL_LockAudio();
            }
            SDL_UnlockAudio();
            audio_close();

            const Bytes bytes = read_file(path);
            Samples left;
            for (size_t at = 0; at < bytes.size(); at += 2 * channels)
                left.push_back(bytes[at] | bytes[at + 1] << 8);
            // What follows the sound is the held level, and may be nothing; silence goes before it.
            const auto start =
                std::find_if(left.begin(), left.end(), [](int16_t s) { return s != 0; }) - left.begin();
            // Rounds down to a whole chunk, because the sound's own first samples may be 0. With
            // chunks of 512, a start at 1030 removes 1024 values.
            left.erase(left.begin(), left.begin() + start / chunk * chunk);
            ASSERT_GE(left.size(), 4 * chunk);
            left.resize(4 * chunk);
            EXPECT_NEAR(pitch_of(left, RATES[rate]), pitch, 1.0);
        }
    }
}

TEST_F(Audio, FailedOpeningLeavesSilenceAndALaterOneWorks) {
    boot();
    open_paused(SAMPLE_RATE_44100, CHANNELS_STEREO);
    make_samples(100);
    // Listening begins after the first opening, so the single 11025 at the end shows that neither
    // the failed nor the disabled opening told the board a rate.
    listen_as_the_board();
    {
        const ScopedVariable missing{"SDL_AUDIODRIVER", "no-such-driver"};
        testing::internal::CaptureStderr();
        EXPECT_EQ(audio_open(), 1);
        EXPECT_THAT(testing::internal::GetCapturedStderr(),
                    testing::StartsWith("Unable to open audio device: "));
    }
    for (int i = 0; i < 1000; ++i) ASSERT_FALSE(cycle());

    general_settings.audio_enabled = 0;
    EXPECT_EQ(audio_open(), 0);
    EXPECT_FALSE(audio_output.device_open);

    open_paused(SAMPLE_RATE_11025, CHANNELS_MONO);
    EXPECT_TRUE(cycle());
    make_samples(512);
    EXPECT_EQ(play(512), counting(1, 512));
    EXPECT_THAT(rates_told, ElementsAre(11025));
}

TEST_F(Audio, SinkFollowsTheConsolesOwnTimeThroughAModeChange) {
    boot();
    listen_as_the_board();
    audio_set_sink([](int16_t sample) { sunk.push_back(sample); }, 22050);
    EXPECT_EQ(audio_open(), 0);
    EXPECT_THAT(rates_told, ElementsAre(22050, 22050));

    for (const auto& [timing, hz] :
         {std::pair{machine_timing_ntsc, 1789773}, {machine_timing_pal, 1662607}}) {
        machine_timing = timing;
        reset(RESET_MODE_CHANGE);
        sunk.clear();
        // One second of the CPU's clock. At the device's pace of 57 frames, 22050 samples would
        // take only about 1,700,000 cycles, and an NTSC second would give too many.
        for (int i = 0; i < hz; ++i) cycle();
        EXPECT_NEAR(sunk.size(), 22050, 1);
    }

    audio_set_sink(nullptr, 0);
    for (int i = 0; i < 1000; ++i) ASSERT_FALSE(cycle());
}

TEST(Timer, TicksAreWholeMillisecondsThatAdvance) {
    const double before = timer_sdl_ticks_ms();
    SDL_Delay(3);
    const double after = timer_sdl_ticks_ms();
    // The unsigned difference stays right even if the tick count wraps in between.
    EXPECT_GE(static_cast<uint32_t>(after) - static_cast<uint32_t>(before), 2U);
    EXPECT_EQ(after, static_cast<uint32_t>(after));
}

}  // namespace
