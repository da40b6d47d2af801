// Parameters, and how streams begin, change and end.

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "sonavex/params/de_reverb.h"
#include "sonavex/params/de_wind.h"
#include "sonavex/params/denoise_general.h"
#include "sonavex/params/music_balance.h"
#include "sonavex/params/spectral_recovery.h"
#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using testing::ElementsAre;

// Passes the channel's index to WhiteNoise, so that the channels are not all one signal while two
// equal calls still ask for the same sound. With zero frames it gives the right number of empty
// channels, which is how Pass makes its draining blocks.
Sound Noise(std::size_t frames, uint32_t rate, std::size_t channels) {
    Sound sound{rate};
    for (uint32_t c = 0; c < channels; ++c) sound.channels.push_back(WhiteNoise(0.05, frames, c));
    return sound;
}

// Widens `sound` to the channels of `more` first, so that a default-made Sound can collect output
// from nothing. It never drops a channel, and channels that `more` lacks keep their old length.
void Append(Sound& sound, const Sound& more) {
    sound.channels.resize(std::max(sound.channels.size(), more.channels.size()));
    for (std::size_t c = 0; c < more.channels.size(); ++c)
        sound.channels[c].insert(sound.channels[c].end(), more[c].begin(), more[c].end());
}

/// Streams a sound and ends the pass, offering `roomFrames` at a time.
Sound Pass(host::EffectDriver& effect, const Sound& input, std::size_t roomFrames = 4096) {
    Sound out = Stream(effect, input);
    // De-reverb is told through a parameter that the input has ended, and this has to come before
    // the empty blocks below. The other effects get nothing but the empty blocks.
    if (effect.Effect().GetEffectId() == DSP_ID_DEREVERB)
        effect.Set<bool>(params::de_reverb::kLastBlock, true);
    const Sound nothing = Noise(0, input.rate, input.channels.size());
    // The first call that returns no frames ends the drain. An effect that pauses with frames
    // still held therefore comes out short, which the callers' frame counts would show.
    for (Sound more; (more = ProcessOnce(effect.Effect(), nothing, roomFrames).sound).Frames() > 0;)
        Append(out, more);
    return out;
}

// Reads parameters 0 to count - 1 as int32_t, so it suits only effects whose leading parameters
// can be read that way. The values stand in index order, as the ElementsAre lists below expect
// them.
std::vector<int32_t> Values(host::EffectDriver& effect, uint32_t count) {
    std::vector<int32_t> values(count);
    for (uint32_t index = 0; index < count; ++index) values[index] = effect.Get<int32_t>(index);
    return values;
}

TEST(NeuralPresets, EditsGoToTheCustomPresetWhichIsRemembered) {
    using namespace params::denoise_general;
    auto effect = Open(DSP_ID_DENOISE_GENERAL, FloatFormat(kRate, 1));
    // Choosing the preset already in force is no error but reports S_FALSE. Preset 2 is beyond the
    // last one and is refused.
    EXPECT_EQ(TrySet<uint32_t>(effect.Effect(), kPreset, 0), S_FALSE);
    EXPECT_EQ(TrySet<uint32_t>(effect.Effect(), kPreset, 2), E_INVALIDARG);
    effect.Set<uint32_t>(kPreset, 1);
    // Before any edit the custom preset, number 1, holds zeros.
    EXPECT_THAT(Values(effect, 3), ElementsAre(0, 0, 1));
    effect.Set<uint32_t>(kPreset, 0);
    // Even an edit refused for its index leaves the effect on the custom preset. That preset now
    // holds 100 and 20, the values of preset 0 that were in force, instead of its zeros.
    EXPECT_EQ(TrySet<int32_t>(effect.Effect(), 9, 0), E_INVALIDARG);
    EXPECT_THAT(Values(effect, 3), ElementsAre(100, 20, 1));
    // The -5 is accepted and limited to 0. Going to preset 0 and back then shows that the custom
    // preset kept both this 0 and the 20 it had taken over.
    effect.Set<int32_t>(kStrength, -5);
    effect.Set<uint32_t>(kPreset, 0);
    EXPECT_THAT(Values(effect, 3), ElementsAre(100, 20, 0));
    effect.Set<uint32_t>(kPreset, 1);
    EXPECT_THAT(Values(effect, 3), ElementsAre(0, 20, 1));
}

TEST(NeuralPresets, EachEffectHasItsOwnTwist) {
    auto wind = Open(DSP_ID_DEWIND, FloatFormat(kRate, 1));
    // Neither -1 nor 50 reads back as given: values out of range are replaced, not refused, and
    // the edits leave preset 1 in force.
    wind.Set<int32_t>(params::de_wind::kResidualLevel, -1);
    wind.Set<int32_t>(params::de_wind::kCutoff, 50);
    EXPECT_THAT(Values(wind, 4), ElementsAre(100, 100, 100, 1));

    auto reverb = Open(DSP_ID_DEREVERB, FloatFormat(kRate, 1));
    reverb.Set<int32_t>(params::de_reverb::kStrength, 30);
    reverb.Set<uint32_t>(params::de_reverb::kPreset, 0);
    // Turning on the preview is not an edit in the sense of the presets, so preset 0 stays in
    // force.
    reverb.Set<bool>(params::de_reverb::kPreview, true);
    EXPECT_THAT(Values(reverb, 3), ElementsAre(100, 60, 0));
    // The strength of 30 set earlier is not remembered here: preset 1 shows the same 100 and 60 as
    // preset 0. In the denoiser an edited value survives the same detour.
    reverb.Set<uint32_t>(params::de_reverb::kPreset, 1);
    EXPECT_THAT(Values(reverb, 3), ElementsAre(100, 60, 1));

    auto recovery = Open(DSP_ID_SPECTRAL_RECOVERY, FloatFormat(kRate, 1));
    recovery.Set<uint32_t>(params::spectral_recovery::kPreset, 1);
    recovery.Set<int32_t>(params::spectral_recovery::kCrossfade, 500);
    EXPECT_THAT(Values(recovery, 4), ElementsAre(4500, 100, 0, 1));
}

// The three effects listed first ask for twice as much room for output as for input, for example
// 2090 frames against 1045. De-reverb asks for far more than twice, and music balance for equal
// sizes.
TEST(NeuralFormats, AdviseTheirBlockSizes) {
    const struct {
        DSP_ID id;
        uint32_t rate, inFrames, outFrames, flags;
    } cases[] = {
        {DSP_ID_DENOISE_GENERAL, 44100, 960, 1920, 0x1F},
        {DSP_ID_DENOISE_GENERAL, 48000, 1045, 2090, 0x1F},
        {DSP_ID_DEWIND, 44100, 1057, 2114, 0x1F},
        {DSP_ID_DEWIND, 48000, 1152, 2304, 0x1F},
        {DSP_ID_SPECTRAL_RECOVERY, 44100, 3609, 7218, 0x1F},
        {DSP_ID_SPECTRAL_RECOVERY, 48000, 3932, 7864, 0x1F},
        {DSP_ID_DEREVERB, 48000, 9216, 102912, 0x1F},
        {DSP_ID_MUSIC_BALANCE, 8000, 4096, 4096, 3},
    };
    for (const auto& [id, rate, inFrames, outFrames, flags] : cases) {
        BufferInfo info{};
        Open(id, FloatFormat(rate, 2)).Effect().GetBufferInfo(&info);
        // A frame of float stereo takes 2 * 4 = 8 bytes, so dividing by 8 turns the byte counts
        // into frames; 7680 bytes are the 960 frames of the first case.
        EXPECT_THAT((std::vector<uint32_t>{info.inBytes / 8, info.outBytes / 8, info.flags}),
                    ElementsAre(inFrames, outFrames, flags))
            << id;
    }
}

TEST(NeuralFormats, RatesWithoutAUsableFrameAreRefused) {
    const auto reverb = TheLibrary().CreateEffect(DSP_ID_DEREVERB);
    // Both a rate that is too low and one that is too high must fail when the format is set,
    // before any sound is processed.
    EXPECT_EQ(TryFormat(*reverb, FloatFormat(62, 1)), E_FAIL);
    EXPECT_EQ(TryFormat(*reverb, FloatFormat(4096000, 1)), E_FAIL);
    // This low rate is good enough for restoring, so the format is accepted, and only the switch
    // to learning is refused. The high rate is refused with the format itself, with a different
    // code from de-reverb's.
    auto recovery = Open(DSP_ID_SPECTRAL_RECOVERY, FloatFormat(124, 1));
    EXPECT_EQ(TrySet<bool>(recovery.Effect(), params::spectral_recovery::kLearn, true),
              E_INVALIDARG);
    EXPECT_EQ(TryFormat(recovery.Effect(), FloatFormat(4096000, 1)), E_INVALIDARG);
}

TEST(NeuralStreams, GiveEveryFrameBackAndStartAfreshAfterTheDrain) {
    const struct {
        DSP_ID id;
        uint32_t rate;
        std::size_t frames, room;
    } cases[] = {
        {DSP_ID_DENOISE_GENERAL, 96000, 9000,
         4096},  // a block of silence at this rate finishes no block
        {DSP_ID_DEWIND, 22050, 1, 1},
        {DSP_ID_SPECTRAL_RECOVERY, 48000, 500, 256},
        {DSP_ID_DEREVERB, 16000, 66 * 256 + 9, 100},  // the padding finishes a block early
        {DSP_ID_MUSIC_BALANCE, 48000, 20000, 100000},
    };
    for (const auto& [id, rate, frames, room] : cases) {
        SCOPED_TRACE(id);
        auto effect = Open(id, FloatFormat(rate, 1));
        // The room is mostly smaller than what the effect still holds, so the drain has to hand
        // the rest over in pieces. Music balance is offered 100000 frames for 20000, and must not
        // fill the surplus.
        const Sound first = Pass(effect, Noise(frames, rate, 1), room);
        EXPECT_EQ(first.Frames(), frames);
        // The last 100 frames must carry sound, since padding in place of the true end would keep
        // the frame count right. The single-frame case is left out because `frames - 100` is
        // unsigned and would wrap.
        if (frames > 1) {
            EXPECT_GT(Peak(Slice(first[0], frames - 100)), 1e-4);
        }

        // Left-over padding would delay the burst.
        const Sound second = Pass(
            effect, Mono(Concatenate(Signal(rate / 2), Buzz(200, 0.5, rate / 10, rate)), rate));
        EXPECT_EQ(second.Frames(), rate / 2 + rate / 10);
        // The burst fills the last tenth of a second. It is compared with the first 0.4 s of
        // silence, at 48000 Hz frames 0 to 19199 against 24000 onwards, so that sound spread a
        // little ahead of the burst does not count.
        EXPECT_GT(RmsDb(Slice(second[0], rate / 2)), RmsDb(Slice(second[0], 0, rate * 2 / 5)) + 30);
    }
}

// A pair of equal channels has no side: it comes out as one channel alone would, on both.
TEST(NeuralStreams, GiveEqualChannelsWhatOneAloneWouldGet) {
    const Signal left = Mix(RecordedSong(kSongs[1])[0], WhiteNoise(0.02, Seconds(12), 4));
    for (const char* effect : {"denoise-general", "de-wind"}) {
        const Signal alone = Apply(effect, Mono(left))[0];
        const Sound pair = Apply(effect, Stereo(left, left));
        // The lengths must agree before the samples are compared.
        ASSERT_EQ(pair.Frames(), alone.size()) << effect;
        EXPECT_LT(MaxDifference(pair[0], alone), 1e-6) << effect;
        // The two channels must be identical to the bit, whereas the comparison with the mono run
        // above leaves room for rounding.
        EXPECT_EQ(pair[0], pair[1]) << effect;
    }
}

/// The lag in frames, within a few, at which `out` matches `in` best: the peak of their
/// correlation, placed between frames by the parabola through it and its neighbours.
double LagOf(SignalView in, SignalView out) {
    // The search covers lags of -64 to 64, and the parabola needs one neighbour more on either
    // side. Hence the sum leaves out 65 frames at both ends, which keeps `i + lag` inside `out` as
    // long as `out` is no shorter than `in`.
    constexpr long kMost = 64;
    const auto correlation = [&](long lag) {
        double sum = 0;
        for (std::size_t i = kMost + 1; i + kMost + 1 < in.size(); ++i)
            sum += double{in[i]} * out[static_cast<std::size_t>(static_cast<long>(i) + lag)];
        return sum;
    };
    long peak = -kMost;
    // Tries each whole lag, and on a tie keeps the earlier one.
    for (long lag = -kMost; lag <= kMost; ++lag)
        if (correlation(lag) > correlation(peak)) peak = lag;
    const double before = correlation(peak - 1), at = correlation(peak),
                 after = correlation(peak + 1);
    // Gives the top of the parabola through three points. With 8, 10 and 9 the shift is 0.5 * (8 -
    // 9) / (8 - 20 + 9) = 1/6 of a frame towards the larger neighbour.
    return static_cast<double>(peak) + 0.5 * (before - after) / (before - 2 * at + after);
}

// Each resamples to its model's rate and back, and takes the delay of that out: with settings that
// change nothing, what comes out lines up with what went in, and is as long, in a second stream
// too.
TEST(NeuralStreams, AreOnTimeAtEveryRate) {
    const struct {
        DSP_ID id;
        uint32_t unchangingIndex;  // set to 0
    } effects[] = {
        {DSP_ID_DENOISE_GENERAL, params::denoise_general::kStrength},
        {DSP_ID_DEWIND, params::de_wind::kStrength},
        {DSP_ID_SPECTRAL_RECOVERY, params::spectral_recovery::kRestoredLevel},
    };
    for (const uint32_t rate : {11025u, 22050u, 44100u, 88200u, 96000u, 192000u}) {
        // One second of noise. Its correlation has a single sharp peak, so the lag is not
        // ambiguous as it would be with a periodic tone.
        const Sound in = Noise(rate, rate, 1);
        for (const auto& [id, unchangingIndex] : effects) {
            SCOPED_TRACE(testing::Message() << id << " at " << rate);
            auto effect = Open(id, FloatFormat(rate, 1));
            effect.Set<int32_t>(unchangingIndex, 0);
            // Both streams go through the same effect with nothing reset between them, so a delay
            // that is taken out only once shows in the second.
            for (int stream = 0; stream < 2; ++stream) {
                const Sound out = Pass(effect, in);
                // LagOf reads `out` at positions taken from the length of `in`, so a difference in
                // length has to stop the test here.
                ASSERT_EQ(out.Frames(), in.Frames());
                // Half a frame is as near as whole frames come at some rates.
                EXPECT_LE(std::abs(LagOf(in[0], out[0])), 0.55) << "stream " << stream;
            }
        }
    }
}

TEST(NeuralStreams, ChannelsAreInStepAgainAfterAPreview) {
    const struct {
        DSP_ID id;
        uint32_t preview;
    } cases[] = {
        {DSP_ID_DENOISE_GENERAL, params::denoise_general::kPreview},
        {DSP_ID_DEREVERB, params::de_reverb::kPreview},
        {DSP_ID_SPECTRAL_RECOVERY, params::spectral_recovery::kPreview},
    };
    for (const auto& [id, preview] : cases) {
        SCOPED_TRACE(id);
        auto effect = Open(id, FloatFormat(16000, 3));
        effect.Set<bool>(preview, true);
        // The preview takes in 7001 frames and is left without a drain. These frames must not turn
        // up later: the count expected below is that of the new stream alone, 4000 frames of
        // silence and 2000 of buzz.
        EXPECT_EQ(Stream(effect, Noise(7001, 16000, 3)).Frames(), 0u);
        effect.Set<bool>(preview, false);
        const Sound out =
            Pass(effect,
                 {16000, std::vector(3, Concatenate(Signal(4000), Buzz(200, 0.5, 2000, 16000)))});
        EXPECT_EQ(out.Frames(), 6000u);
        // The three inputs are equal, so a channel that kept something from the preview would be
        // displaced against the others and differ at the burst.
        EXPECT_LT(MaxDifference(out[0], out[2]), 1e-3);
    }
}

// At strength 0 the model's gains are all 1: what comes out of each channel of a layout, paired or
// not, is what went in.
TEST(DenoiseGeneral, GivesEachChannelOfALayoutItsOwnSignal) {
    // The six channels carry different noise, so a swap or a leak between channels exceeds the
    // tolerance.
    const Sound in = Noise(3000, 44100, 6);
    const Sound out = Apply("denoise-general", in, {"strength=0"});
    for (std::size_t c = 0; c < 6; ++c)
        EXPECT_LT(MaxDifference(Slice(out[c], 640), Slice(in[c], 640)), 1e-5) << c;
}

TEST(DeReverb, CatchesUpWithLongCallsInTheDrain) {
    const Sound in = Noise(Seconds(3.5, 8000), 8000, 1);
    auto effect = Open(DSP_ID_DEREVERB, FloatFormat(8000, 1));
    // Hands over all 28000 frames in one call, while Pass drains with room for 4096 at a time. The
    // result must still equal, sample for sample, that of an ordinary run.
    effect.SetBlockFrames(in.Frames());
    EXPECT_EQ(Pass(effect, in), Apply("de-reverb", in));
}

TEST(DeReverb, PreviewsTheDownmixOfTheLatestFormat) {
    auto effect = Open(DSP_ID_DEREVERB, FloatFormat(8000, 6));
    effect.Set<bool>(params::de_reverb::kPreview, true);
    // The format changes while the preview is already on, so a downmix still set up for six
    // channels would give a wrong sound here.
    effect.SetFormat(FloatFormat(8000, 2));
    const Sound in = Noise(5000, 8000, 2);
    const Sound out = Pass(effect, in, 300);
    EXPECT_EQ(out.Frames(), in.Frames());
    EXPECT_EQ(out[0], out[1]);
    // The preview should be what the effect makes of the mono sum L + R scaled by 0.707. A ratio
    // of 40 dB allows an error of a hundredth of the signal's amplitude, so a preview shifted in
    // time fails too.
    EXPECT_GT(SnrDb(Apply("de-reverb", Mono(Scaled(Mix(in[0], in[1]), 0.707), 8000))[0], out[0]),
              40);
}

TEST(SpectralRecovery, FollowsANewFormatInBothModes) {
    using namespace params::spectral_recovery;
    auto effect = Open(DSP_ID_SPECTRAL_RECOVERY, FloatFormat(16000, 1));
    // Leaves frames behind at the old rate on purpose of the check: neither learning nor the last
    // pass may count them.
    Stream(effect, Noise(1000, 16000, 1));
    effect.Set<bool>(kLearn, true);
    effect.SetFormat(FloatFormat(kRate, 2));
    Signal tones = WhiteNoise(1e-5, 9000);
    // Adds a sine about every 50 Hz, each moved up by 0 to 6 Hz. Exact multiples of 50 Hz would
    // line up again every 20 ms and add up to pulses. The highest lies at 9000 + 9000 % 7 = 9005
    // Hz, which is the edge to be learned.
    for (int hertz = 100; hertz <= 9000; hertz += 50)
        tones = Mix(tones, Sine(hertz + hertz % 7, 0.002, tones.size()));
    // Learning gives no sound back. Its result is read from the cutoff parameter.
    EXPECT_EQ(Stream(effect, Stereo(tones, tones)).Frames(), 0u);
    EXPECT_NEAR(effect.Get<int32_t>(kCutoff), 9000, 200);
    effect.Set<bool>(kLearn, false);
    // Exactly 3000 frames come back, so neither the old stream nor the learned one has left
    // anything to drain.
    EXPECT_EQ(Pass(effect, Noise(3000, kRate, 2)).Frames(), 3000u);
}

// The product 527000 * kRate does not fit into 32 bits, which is why kRate is widened to
// std::size_t before it is multiplied.
TEST(MusicBalance, PassesASongWholeAtRest) {
    // Just short of a whole block, so that the end lies in the overlap with the next.
    const Signal tone = Sine(1000, 0.5, 527000 * std::size_t{kRate} / 44100);
    auto effect = Open(DSP_ID_MUSIC_BALANCE, FloatFormat(kRate, 1));
    const Signal out = Pass(effect, Mono(tone))[0];
    ASSERT_EQ(out.size(), tone.size());
    EXPECT_NEAR(ToneAmplitude(Slice(out, kRate, kRate), 1000), 0.5 * 0.9815, 0.005);
    // Measures the very end on its own, where a wrong overlap would show. The window is only 2000
    // frames long and the tolerance wider.
    EXPECT_NEAR(ToneAmplitude(Slice(out, out.size() - 2000), 1000), 0.5 * 0.9815, 0.02);

    // A sine obeys this recurrence, and a made-up frame would not.
    const double twiceCosine = 2 * std::cos(2 * std::numbers::pi * 1000 / kRate);
    // The largest deviation of a frame from what its two predecessors predict. A single frame that
    // is off by 0.01 deviates by 0.01 at its own place, twice the limit, although the tone's
    // amplitude would hardly change.
    double click = 0;
    for (std::size_t i = kRate; i < out.size(); ++i)
        click = std::max(click, std::abs(out[i] - twiceCosine * out[i - 1] + out[i - 2]));
    EXPECT_LT(click, 0.005);
}

TEST(MusicBalance, LimitsItsLevelsAndMutesAtTheirFoot) {
    using namespace params::music_balance;
    auto effect = Open(DSP_ID_MUSIC_BALANCE, FloatFormat(44100, 1));
    // NaN is refused, whereas a number that is too large is accepted and limited: 40 becomes 30.
    EXPECT_EQ(TrySet<float>(effect.Effect(), kVocalsLevel, NAN), E_INVALIDARG);
    effect.Set<float>(kVocalsLevel, 40);
    EXPECT_EQ(effect.Get<float>(kVocalsLevel), 30);

    Stream(effect, Noise(40000, 44100, 1));
    // Changes the accompaniment and then takes 20000 more frames without giving any input. Both
    // calls thus draw on noise streamed earlier, and a new level has to act on sound that is
    // already inside.
    const auto nextPeak = [&](float accompanimentDb) {
        effect.Set<float>(kAccompanimentLevel, accompanimentDb);
        return Peak(ProcessOnce(effect.Effect(), Mono({}), 20000).sound[0]);
    };
    effect.Set<float>(kVocalsLevel, -30);
    EXPECT_GT(nextPeak(-30), 1e-3);
    // With the vocals at -30 the accompaniment is still heard at -30, but just below that the
    // output is exactly zero, not merely faint.
    EXPECT_EQ(nextPeak(-30.01f), 0);
}

TEST(MusicBalance, AnswersForItsLevelsWhileTheModelRuns) {
    using Clock = std::chrono::steady_clock;
    auto effect = Open(DSP_ID_MUSIC_BALANCE, FloatFormat(44100, 1));
    IEffectInstance& instance = effect.Effect();
    // With less than a whole block the call could return before the model had run, and there would
    // be nothing to wait for.
    const Sound block = Noise(527360, 44100, 1);  // a whole model block

    std::atomic<bool> isProcessing = true;
    Clock::duration processing{};
    std::thread host([&] {
        const Clock::time_point start = Clock::now();
        ProcessOnce(instance, block, 4096);
        processing = Clock::now() - start;
        isProcessing = false;
    });
    Clock::duration longestWait{};
    // Asks for a level over and over while the other thread is inside ProcessOnce, and keeps the
    // longest wait for a single answer.
    while (isProcessing) {
        float level = 1;
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(instance.GetParam(params::music_balance::kVocalsLevel, &level), S_OK);
        longestWait = std::max(longestWait, Clock::now() - start);
    }
    // `processing` is not atomic, so it may be read only after the thread has been joined.
    host.join();
    // Waiting for the block's lock would take about as long as the block; the margin is wide so
    // that a busy machine cannot fail it.
    EXPECT_LT(longestWait * 2, processing);
}

}  // namespace
}  // namespace sonavex::test
