/*
 * Checks the click remover in two ways: the repair of one frame against a plain calculation, and
 * whole streams sent through the effect. The reference calculation fits a linear predictor to the
 * frame, marks the frames it predicts badly and solves for new values there, using the same
 * autocorrelation and elimination helpers for both steps. The stream tests change a parameter
 * midway and compare the result with a run that had one setting throughout. The effect holds
 * frames back, so a stream reaches its full length only after empty blocks have drained it.
 */
#include "sonavex/params/de_click_ar.h"

#include <gmock/gmock.h>

#include <cmath>

#include "driver/param_text.h"
#include "effects/restoration/declick_ar/frame_repairer.h"
#include "tests/support/ended_voice.h"
#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using namespace params::de_click_ar;
using Vector = std::vector<double>;

/// The symmetric Toeplitz matrix of `byLag`, at the rows and columns `at`, solved by elimination.
Vector SolveDense(const Vector& byLag, const std::vector<int>& at, Vector b) {
    const int n = static_cast<int>(at.size());
    std::vector<Vector> m(n, Vector(n));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // Lags beyond the end of `byLag` leave a zero. With three stored lags and `at` = {5,
            // 6, 9}, the entry for 5 and 6 is byLag[1], while that for 5 and 9, four apart, stays
            // 0.
            if (const int lag = std::abs(at[i] - at[j]); lag < std::ssize(byLag))
                m[i][j] = byLag[lag];
        }
    }
    // Clears column k in every row but its own, so no back substitution is needed. Rows are never
    // exchanged, so each pivot must be nonzero; that holds for the positive definite matrices
    // which autocorrelations of a nonzero signal give.
    for (int k = 0; k < n; ++k) {
        for (int i = 0; i < n; ++i) {
            // Taken before the inner loop, which overwrites m[i][k]. The pivot row gets 0 so that
            // it does not cancel itself.
            const double factor = i == k ? 0.0 : m[i][k] / m[k][k];
            for (int j = k; j < n; ++j) m[i][j] -= factor * m[k][j];
            b[i] -= factor * b[k];
        }
    }
    for (int i = 0; i < n; ++i) b[i] /= m[i][i];
    return b;
}

// Plain sums, not divided by the length: {1, 2, 3} gives 14, 8 and 3 for the lags 0, 1 and 2.
Vector Autocorrelation(const Vector& x, int lastLag) {
    Vector r(lastLag + 1);
    for (int k = 0; k <= lastLag; ++k)
        for (int t = k; t < std::ssize(x); ++t) r[k] += x[t] * x[t - k];
    return r;
}

/// One frame's repair by direct sums and dense algebra.
Vector RepairByTheBook(Vector x, int order, const declick_ar::Detection& detection) {
    const int n = static_cast<int>(x.size());
    const Vector r = Autocorrelation(x, order);
    std::vector<int> lags;
    for (int k = 1; k <= order; ++k) lags.push_back(k);
    Vector filter{1.0};
    // Solves for the weights that best predict a frame from the `order` frames before it. Stored
    // negated behind a leading 1, they turn a filtered frame directly into its prediction error.
    for (const double a : SolveDense(r, lags, {r.begin() + 1, r.end()})) filter.push_back(-a);
    double error = 0.0;
    // The mean squared prediction error. `r` holds sums over the frame, hence the division by n.
    for (int k = 0; k <= order; ++k) error += filter[k] * r[k] / n;

    std::vector<int> damaged;
    // Starts at `order` because earlier frames do not have enough predecessors to be predicted.
    for (int t = order; t < n; ++t) {
        double residual = 0.0;
        for (int k = 0; k <= order; ++k) residual += filter[k] * x[t - k];
        if (std::abs(residual) <= detection.threshold * std::sqrt(error)) continue;
        // Damage close to the last damaged frame joins its run, gap included. With a merge
        // distance of 5, damage at 100 and 104 marks 100 to 104, whereas damage at 100 and 106
        // makes two runs.
        if (damaged.empty() || t - damaged.back() > static_cast<int>(detection.mergeDistance))
            damaged.push_back(t);
        while (damaged.back() < t) damaged.push_back(damaged.back() + 1);
    }
    // A repair needs `order` frames after it, so `damaged[i] + order` must stay below n. This
    // comes after the merging, so a run that reaches into the end is cut short, not lost whole.
    std::erase_if(damaged, [&](int t) { return t >= n - order; });

    const Vector c = Autocorrelation(filter, order);
    // With the damaged frames at zero, the sums below contain only the sound known to be good. It
    // has to follow the detection, which needs the original values.
    for (const int t : damaged) x[t] = 0.0;
    Vector b(damaged.size());
    for (std::size_t i = 0; i < b.size(); ++i)
        for (int k = -order; k <= order; ++k) b[i] -= c[std::abs(k)] * x[damaged[i] - k];
    // Setting the derivative of the squared prediction error to zero gives one equation for each
    // damaged frame, with the filter's autocorrelation as matrix. With nothing damaged the system
    // is empty and x is returned unchanged.
    b = SolveDense(c, damaged, b);
    for (std::size_t i = 0; i < b.size(); ++i) x[damaged[i]] = b[i];
    return x;
}

TEST(DeClickAr, RepairsAFrameAsDenseAlgebraDoes) {
    const std::pair<int, declick_ar::Detection> cases[] = {
        {32, {3.0f, 1}}, {32, {1.0f, 50}}, {71, {1.5f, 5}}, {92, {2.0f, 25}}};
    for (const auto& [order, detection] : cases) {
        const declick_ar::Geometry geometry{static_cast<std::size_t>(order)};
        // The noise keeps the equations well conditioned; a purely harmonic sound could be
        // predicted almost perfectly and would leave the matrix nearly singular.
        Signal frame = Mix(WhiteNoise(0.05, geometry.Frame()), Buzz(300, 0.2, geometry.Frame()));
        frame[geometry.Frame() / 2] += 0.5f;
        declick_ar::FrameRepairer repairer(geometry);
        repairer.RunFrame(frame, detection, geometry.Frame());
        EXPECT_THAT(
            Vector(repairer.Repaired().begin(), repairer.Repaired().end()),
            testing::Pointwise(testing::DoubleNear(1e-9),
                               RepairByTheBook({frame.begin(), frame.end()}, order, detection)));
    }
}

TEST(DeClickAr, ShrinksClicksInSpeechWhateverTheBlockSize) {
    const Signal speech = Speech(Seconds(0.5));
    Signal clicking = speech;
    for (std::size_t at = 2000; at < speech.size(); at += 3001)
        for (std::size_t i = at; i < at + 3; ++i) clicking[i] += 0.4f;
    const Sound out = Apply("de-click-ar", Mono(clicking));
    EXPECT_LT(MaxDifference(out[0], speech), 0.07);
    // Blocks of 100 and of 20000 frames must give exactly the output of the ordinary run, so
    // nothing may depend on where a call ends.
    for (const std::size_t blockFrames : {100, 20000})
        EXPECT_EQ(RunRecipe("de-click-ar", Mono(clicking), {.blockFrames = blockFrames}).sound,
                  out);
}

/// Recorded speech with a click every 60 ms.
Signal ClickingSpeech(uint32_t rate, double seconds) {
    // Takes 0.1 s more than is needed, so that after resampling there is enough left to cut to the
    // exact length.
    Signal speech = Resampled(Slice(RecordedSpeech()[0], 0, Seconds(seconds + 0.1)), kRate, rate);
    speech.resize(Seconds(seconds, rate));
    for (std::size_t at = Seconds(0.03, rate); at < speech.size(); at += Seconds(0.06, rate))
        speech[at] += 0.4f;
    return speech;
}

// The value is a plain number whatever the parameter's type; StreamAndSet converts it by looking
// up the parameter.
struct Setting {
    uint32_t index;
    double value;
};

struct TwoParts {
    Signal out;
    std::size_t framesBeforeSetting;
};

/// Streams in blocks of 1001 frames, sets a parameter after `splitAt` frames, and ends the stream
/// with empty blocks. The stream must be longer than six hops.
TwoParts StreamAndSet(const Signal& in, uint32_t rate, std::size_t splitAt, Setting setting) {
    auto effect = Open(DSP_ID_DECLICK_AR, FloatFormat(rate, 1));
    effect.SetBlockFrames(1001);
    const auto at = in.begin() + static_cast<std::ptrdiff_t>(splitAt);
    TwoParts result{Stream(effect, Mono({in.begin(), at}, rate))[0], 0};
    // Has to be read before anything is appended: it marks the first frame that the setting can
    // still affect.
    result.framesBeforeSetting = result.out.size();
    const ParamSlot value =
        host::FromNumber(host::InfoOf(effect.Effect(), setting.index), setting.value);
    effect.Set<ParamSlot>(setting.index, value);
    const auto append = [&](const Sound& more) { result.out = Concatenate(result.out, more[0]); };
    append(Stream(effect, Mono({at, in.end()}, rate)));
    append(Drain(effect));
    return result;
}

TEST(DeClickAr, EndsAStreamAtTheLevelOfTheSameFramesOfALongerOne) {
    for (const uint32_t rate : {8000, 11025, 48000}) {
        const EndedVoice speech = RecordedVoiceEnding({.rate = rate});
        // The last 90 ms, 720 frames at 8000 Hz, are where an effect that fades or drops its final
        // frames would show.
        const std::size_t end = speech.alone.Frames(), tail = Seconds(0.09, rate);
        for (const char* preset : {"preset=0", "preset=2"}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << preset);
            const EndedOutputs ends{Apply("de-click-ar", speech.alone, {preset}),
                                    Apply("de-click-ar", speech.continued, {preset})};
            // The windows below are placed by the length of the input, so the output must have
            // exactly that length.
            ASSERT_EQ(ends.alone.Frames(), end);
            const double endDb = LevelDb(ends.alone, end - tail, tail);
            EXPECT_NEAR(endDb, LevelDb(speech.alone, end - tail, tail), 0.5);
            EXPECT_NEAR(endDb, LevelDb(ends.continued, end - tail, tail), 1.5);
        }
    }
}

TEST(DeClickAr, ASettingGivenItsOwnValueMidStreamChangesNothing) {
    const uint32_t rate = 16000;
    const Signal speech = ClickingSpeech(rate, 1.2);
    const std::size_t splitAt = Seconds(0.6, rate);
    // The values of preset 0, which is in force.
    const Setting settings[] = {{kThreshold, 2.0},
                                {kMergeDistance, 25},
                                {kClickLength, 150},
                                {kPreset, 0},
                                {kLinkChannels, 0}};
    const Signal unchanged =
        RunRecipe("de-click-ar", Mono(speech, rate), {.blockFrames = 1001}).sound[0];
    // Equality is exact. The split after 9600 frames also cuts a block short, since 9 * 1001 =
    // 9009, but the block size has no influence on the output.
    for (const Setting& setting : settings) {
        EXPECT_TRUE(StreamAndSet(speech, rate, splitAt, setting).out == unchanged)
            << "index " << setting.index;
    }
}

TEST(DeClickAr, ANewClickLengthMidStreamGoesOnAsThoughItHadBeenThereFromTheStart) {
    const uint32_t rate = 16000;
    const Signal speech = ClickingSpeech(rate, 1.5);
    const struct {
        const char* asFromTheStart;
        Setting setting;
        double atSeconds;
    } cases[] = {
        {"click-length=100", {kClickLength, 100}, 0.9},
        {"preset=2", {kPreset, 2}, 0.9},
        {"click-length=200", {kClickLength, 200}, 1.49},  // just before the end
        {"click-length=10", {kClickLength, 10}, 0.2},     // before anything has come out
    };
    for (const auto& [asFromTheStart, setting, atSeconds] : cases) {
        SCOPED_TRACE(asFromTheStart);
        const auto [out, before] = StreamAndSet(speech, rate, Seconds(atSeconds, rate), setting);
        const Signal expected = RunRecipe("de-click-ar", Mono(speech, rate),
                                          {.settings = {asFromTheStart}, .blockFrames = 1001})
                                    .sound[0];
        ASSERT_EQ(out.size(), speech.size());
        // Only frames that came out after the change are compared, as those before it were made
        // with the old length. In the case where nothing had come out yet, this is the whole
        // stream.
        EXPECT_LT(MaxDifference(Slice(out, before), Slice(expected, before)), 1e-6);
    }
}

TEST(DeClickAr, DrainsAShortStreamHopByHop) {
    auto effect = Open(DSP_ID_DECLICK_AR, FloatFormat(kRate, 1));
    EXPECT_EQ(Stream(effect, Mono(Signal(3000))).Frames(), 0);
    // The first three empty calls still give nothing. Then the 3000 frames come back as 3 * 904 +
    // 288, and the final 0 shows that no padding follows.
    for (const std::size_t frames : {0, 0, 0, 904, 904, 904, 288, 0})
        EXPECT_EQ(ProcessOnce(effect.Effect(), Mono({}), 904).sound, Mono(Signal(frames)));
}

TEST(DeClickAr, KeepsTheChannelsInStepWhenTheLinkIsCleared) {
    const Sound half = Stereo(Sine(440, 0.1, 1000), Sine(1000, 0.1, 1000));
    auto effect = Open(DSP_ID_DECLICK_AR, FloatFormat(kRate, 2));
    effect.Set<int32_t>(kClickLength, 10);
    effect.Set<bool>(kLinkChannels, true);
    const Sound linked = Stream(effect, half);
    effect.Set<bool>(kLinkChannels, false);
    const Sound apart = Stream(effect, half);
    const Sound rest = Drain(effect);
    // The inputs are two different tones, so equal outputs show that the link really joined the
    // channels.
    EXPECT_EQ(linked[0], linked[1]);
    EXPECT_EQ(linked.Frames() + apart.Frames() + rest.Frames(), 2000);
    // After the link is cleared the second channel must end with its own 1000 Hz tone at full
    // level. The total of 2000 above shows that the switch neither lost nor repeated a frame.
    EXPECT_NEAR(ToneAmplitude(rest[1], 1000), 0.1, 0.01);
}

TEST(DeClickAr, EditsGoToTheCustomPresetUnclamped) {
    auto effect = Open(DSP_ID_DECLICK_AR, FloatFormat(kRate, 1));
    EXPECT_EQ(TrySet<uint32_t>(effect.Effect(), kPreset, 0), S_FALSE);
    EXPECT_EQ(TrySet<uint32_t>(effect.Effect(), kPreset, 4), E_INVALIDARG);
    EXPECT_EQ(TrySet<float>(effect.Effect(), kThreshold, NAN), E_INVALIDARG);
    effect.Set<uint32_t>(kPreset, 1);
    // The edit itself moves the effect from preset 1 to the custom one. A detour through preset 2
    // must then leave the edited 5.0 in place.
    effect.Set<float>(kThreshold, 5.0f);
    EXPECT_EQ(effect.Get<uint32_t>(kPreset), kCustomPreset);
    effect.Set<uint32_t>(kPreset, 2);
    effect.Set<uint32_t>(kPreset, kCustomPreset);
    EXPECT_EQ(effect.Get<float>(kThreshold), 5.0f);
    EXPECT_EQ(effect.Get<int32_t>(kClickLength), 100);
}

}  // namespace
}  // namespace sonavex::test
