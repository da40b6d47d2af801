/*
 * Checks a declipping effect at three depths: as a whole through the hosting helpers, its frame
 * restorer against a slow reference written out here, and the linear solver beneath it against a
 * known solution. The effect first analyses a stream for its clip level and then restores in a
 * second mode; the recipe tests run it on clipped signals and compare the result with the clean
 * original. The reference alternates between fitting a predictor to the frame and solving for the
 * clipped samples, and records which rule ended the passes, so that a test can skip just that rule
 * and show that it mattered.
 */
#include "sonavex/params/de_clip.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

#include "effects/restoration/declip/declip_lpc.h"
#include "effects/restoration/declip/declipper.h"
#include "effects/restoration/linear_prediction/gap_solver.h"
#include "tests/support/hosting.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

using namespace params::de_clip;

Signal Clipped(Signal signal, float ceiling) {
    for (float& sample : signal) sample = std::clamp(sample, -ceiling, ceiling);
    return signal;
}

TEST(DeClip, FindsTheCeilingAndRebuildsThePeaks) {
    // Three sines of 0.3 peak near 0.9, so a ceiling of 0.7 cuts them. Both cases share that
    // ceiling, and 20 log10(0.7) = -3.098 dB is what the report must begin with.
    const Signal chord =
        Mix(Mix(Sine(262, 0.3, kRate), Sine(330, 0.3, kRate)), Sine(392, 0.3, kRate));
    const std::pair<Signal, double> cases[] = {{Scaled(Speech(Seconds(3)), 1.96), 4}, {chord, 20}};
    for (const auto& [clean, leastGainDb] : cases) {
        const Signal clipped = Clipped(clean, 0.7f);
        const Applied applied = RunRecipe("de-clip", Mono(clipped), {});
        EXPECT_THAT(applied.report, testing::StartsWith("clip level -3.098"));
        EXPECT_GT(SnrDb(clean, applied.sound[0]), SnrDb(clean, clipped) + leastGainDb);
    }
}

// Recorded speech clipped at 70 % of its peak gains alike at every level, down to a ceiling near
// the lowest that the analysis can report.
TEST(DeClip, RestoresQuietRecordingsAsWellAsLoudOnes) {
    const Signal speech = RecordedSpeech().channels[0];
    for (const double peakDb : {-1.0, -12.0, -23.0, -29.0, -34.0, -37.0, -40.0}) {
        // The peak is brought to the wanted level first, and the ceiling then follows it: at -40
        // dBFS the peak is 0.01 and the ceiling 0.007, about -43.1 dBFS.
        const Signal clean = Scaled(speech, std::pow(10.0, peakDb / 20) / Peak(speech));
        const Signal clipped = Clipped(clean, static_cast<float>(0.7 * Peak(clean)));
        const Applied applied = RunRecipe("de-clip", Mono(clipped), {});
        EXPECT_GT(SnrDb(clean, applied.sound[0]), SnrDb(clean, clipped) + 7) << peakDb << " dBFS";
    }
}

// Recorded speech raised until a share of its samples passes full scale, and clipped there. In
// float the rebuilt peaks rise past full scale; held to full scale again, as in a 16-bit file, no
// restored sample falls under the ceiling, and the output is the input but for the samples within
// the threshold's margin under it, which count as clipped.
TEST(DeClip, RestoresSpeechClippedAtFullScale) {
    const Signal speech = RecordedSpeech().channels[0];
    Signal levels = Scaled(speech, 1.0);
    for (float& level : levels) level = std::abs(level);
    std::ranges::sort(levels, std::greater<>());
    const std::pair<double, double> cases[] = {
        {0.0002, 0}, {0.0027, 3}, {0.01, 3}, {0.047, 3}, {0.126, 0}};
    for (const auto& [share, leastGainDb] : cases) {
        SCOPED_TRACE(share);
        // With the magnitudes sorted from the loudest down, a share of 0.01 picks the value that 1
        // % of the samples reach or pass. Dividing by it puts that sample at full scale, so about
        // that share is clipped.
        const auto at = static_cast<std::size_t>(share * static_cast<double>(levels.size()));
        const Signal clean = Scaled(speech, 1.0 / levels[at]);
        const Signal clipped = Clipped(clean, 1.0f);
        const Sound out = Apply("de-clip", Mono(clipped));
        EXPECT_GT(SnrDb(clean, out[0]), SnrDb(clean, clipped) + leastGainDb);
        EXPECT_GT(Peak(out[0]), 1.05);
        const Signal held = Clipped(out[0], 1.0f);
        EXPECT_GT(SnrDb(clean, held), SnrDb(clean, clipped) - 0.01);
        for (std::size_t i = 0; i < held.size(); ++i) {
            // Under the threshold, 1 % below the ceiling, the input comes back as it was.
            const float moved = std::abs(clipped[i]) < 0.99f ? 1e-6f : 0.01f;
            ASSERT_NEAR(held[i], clipped[i], moved) << i;
            // Exact equality is fair here: a sample rebuilt at or beyond full scale is clamped
            // back to exactly 1 or -1, so a difference means that it was rebuilt too low or with
            // the wrong sign.
            if (std::abs(clipped[i]) == 1.0f) {
                ASSERT_EQ(held[i], clipped[i]) << i;
            }
        }
    }
}

TEST(DeClip, TakesTheLowestCeilingThatIsNearItsChannelsPeak) {
    const Signal tone = Sine(100, 1.0, 40000);
    // The lowest ceiling is 0.5 in the first case, or -6.0206 dB. In the second, 0.5 is far below
    // the later peak of 1 and must not count, nor may the silent channel pull the result down. The
    // last case has its ceiling above full scale, at 2.
    const std::pair<Sound, float> cases[] = {
        {Stereo(Clipped(tone, 0.7f), Clipped(tone, 0.5f)), -6.0206f},
        {Stereo(Concatenate(Clipped(tone, 0.5f), tone), Signal(80000)), 0.0f},
        {Mono(Concatenate(Signal(40000, 0.5f), Signal(1))), -6.0206f},
        {Mono(Clipped(Scaled(tone, 4), 2.0f)), 6.0206f},
    };
    for (const auto& [in, thresholdDb] : cases) {
        auto effect = Open(DSP_ID_DECLIP, FloatFormat(kRate, in.channels.size()));
        // The mode is left at its default, in which the effect gives no sound out. The threshold
        // is read after Reset, so what was found has to outlive it.
        EXPECT_EQ(Stream(effect, in).Frames(), 0);
        effect.Reset();
        EXPECT_NEAR(effect.Get<float>(kThreshold), thresholdDb, 1e-3);
        EXPECT_EQ(TrySet<float>(effect.Effect(), kThreshold, NAN), E_INVALIDARG);
    }
}

TEST(DeClip, LeavesWhatItCannotRestore) {
    Signal spoiled = Clipped(Sine(1000, 1.0, 500), 0.5f);
    for (std::size_t i = 0; i < spoiled.size(); i += 48) spoiled[i] = NAN;  // no estimate converges
    // The noise stays below its threshold of full scale, so nothing counts as clipped. In the
    // second case every sample does: -6.02 dB is 0.50003, and 0.5 lies within the margin of 1 %
    // beneath it.
    const std::pair<Signal, const char*> cases[] = {
        {WhiteNoise(0.1, 5001), "threshold=0"},
        {Signal(5001, 0.5f), "threshold=-6.02"},  // nothing under the ceiling is known
    };
    for (const uint32_t rate : {kRate, 12345u}) {
        for (const auto& [in, setting] : cases) {
            EXPECT_THAT(Apply("de-clip", Mono(in, rate), {setting})[0],
                        testing::Pointwise(testing::FloatNear(1e-6), in))
                << setting;
        }
        // A host's NaN reaches the restorer as 0, so it is handed one directly.
        declip::CDeclipper restorer(rate);
        restorer.SetThresholdDb(-6.02f);
        SampleQueue out;
        restorer.Process(spoiled, out);
        // Flush must follow Process, or the end of the signal would still be held and the lengths
        // would differ. The matcher takes NaN as equal to NaN, so the spoiled samples have to come
        // back in their places.
        restorer.Flush(out);
        EXPECT_THAT(out.View(), testing::Pointwise(testing::NanSensitiveFloatNear(1e-6), spoiled));
    }
}

TEST(DeClip, RebuildsASineOverFullScale) {
    const Signal clean = Sine(440, 1.02, 10000);
    const Sound out = Apply("de-clip", Mono(Clipped(clean, 1.0f)));
    // SI-SDR ignores a common gain, so the peak is checked on its own. About an eighth of the
    // samples of a sine of 1.02 lie beyond 1.
    EXPECT_GT(SiSdrDb(clean, out[0]), 35);
    EXPECT_NEAR(Peak(out[0]), 1.02, 0.005);
}

TEST(DeClip, ReleasesWholeHopsUntilItIsFlushed) {
    auto effect = Open(DSP_ID_DECLIP, FloatFormat(44100, 1));
    effect.Set<Mode>(kMode, kRestore);
    const auto send = [&](std::size_t frames, std::size_t room) {
        return ProcessOnce(effect.Effect(), Mono(Signal(frames)), room).sound.Frames();
    };
    // Of 4096 frames sent in two calls, 1536 are held back and 2560, five hops of 512, are ready.
    // The calls take 512 and, for want of room, 2000, which leaves 48 ready.
    EXPECT_EQ(send(2048, 4608), 512);
    EXPECT_EQ(send(2048, 2000), 2000);
    effect.Set<bool>(kFlush, true);
    // The flush lets go of the 48 left over, the 1536 held back and the one new frame. In total
    // 512 + 2000 + 1585 = 4097 frames come out, as many as went in.
    EXPECT_EQ(send(1, 4608), 48 + 1536 + 1);
    EXPECT_EQ(send(0, 4608), 0);
}

// The restorer's rules read directly, in double precision: direct sums, a dense Cholesky solve,
// and a count of the passes that were kept. A stop that is ignored lets the passes go on; an
// ignored budget allows one pass more.
enum class Stop { kNone, kBudget, kUnstable, kDiverged, kSettled };

struct Rules {
    int minPasses = 3;
    int maxPasses = 20;
    // Names the one rule to skip; kNone skips nothing. kDiverged has no effect here, since the
    // reference does not consult it.
    Stop ignored = Stop::kNone;
};

// The frame starts as the clipped input and takes in the passes that are kept, so an early stop
// leaves the last good pass in it. The stop starts as kBudget and stands unless another rule ends
// the loop.
struct Reference {
    Signal frame;
    int passes = 0;
    Stop stop = Stop::kBudget;
};

// Plain sums without a division by the length: {1, 2, 3} with two lags gives 14 and 8. Lags past
// the end of x stay 0. It serves both the frame, for the predictor, and the filter's taps, for the
// normal equations.
std::vector<double> Autocorrelation(const std::vector<double>& x, std::size_t lags) {
    std::vector<double> r(lags, 0.0);
    for (std::size_t l = 0; l < lags; ++l)
        for (std::size_t i = 0; i + l < x.size(); ++i) r[l] += x[i] * x[i + l];
    return r;
}

// Levinson-Durbin, ending early on a negligible error, and giving the last filter back when a
// coefficient runs away.
std::vector<double> Predictor(const std::vector<double>& x, std::size_t order, double negligible,
                              const std::vector<double>& last) {
    const std::vector<double> r = Autocorrelation(x, order + 1);
    std::vector<double> k(order, 0.0);
    double e = r[0];
    for (std::size_t i = 0; i < order; ++i) {
        double q = -r[i + 1];
        for (std::size_t j = 0; j < i; ++j) q -= k[j] * r[i - j];
        // Stopping here leaves the remaining coefficients at 0, so the filter keeps its length of
        // order + 1. It also keeps a silent frame, whose error is 0, from dividing by zero.
        if (std::abs(e) < negligible) break;
        const double g = q / e;
        e *= 1 - g * g;
        k[i] = g;
        // The update mirrors the coefficients, each needing the other's old value, so both are
        // read before either is written.
        for (std::size_t j = 0; j < i / 2; ++j) {
            const double low = k[j], high = k[i - 1 - j];
            k[j] = low + g * high;
            k[i - 1 - j] = high + g * low;
        }
        // For odd i the middle coefficient is its own mirror: at i = 3 the loop changes k[0] and
        // k[2], and k[1] is scaled here by 1 + g. The runaway test looks at this coefficient
        // alone, and only upwards.
        if (i % 2 == 1 && (k[(i - 1) / 2] *= 1 + g) > static_cast<double>(order)) return last;
    }
    std::vector<double> a{1.0};
    a.insert(a.end(), k.begin(), k.end());
    return a;
}

// Solves M y = b in place; false when M is not positive definite.
bool SolveDense(std::vector<double> m, std::vector<double>& b) {
    const std::size_t n = b.size();
    for (std::size_t j = 0; j < n; ++j) {
        // Only the lower triangle is read and overwritten. Column j needs the columns before it
        // finished, so the order of the loops matters.
        for (std::size_t k = 0; k < j; ++k)
            for (std::size_t i = j; i < n; ++i) m[i * n + j] -= m[i * n + k] * m[j * n + k];
        // Written as a negation so that a NaN pivot is refused too. b is still untouched at this
        // point.
        if (!(m[j * n + j] > 0)) return false;
        const double root = std::sqrt(m[j * n + j]);
        for (std::size_t i = j; i < n; ++i) m[i * n + j] /= root;
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = 0; k < i; ++k) b[i] -= m[i * n + k] * b[k];
        b[i] /= m[i * n + i];
    }
    // The back substitution reads the lower factor transposed, as m[k * n + i], and runs from the
    // last unknown to the first.
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t k = i + 1; k < n; ++k) b[i] -= m[k * n + i] * b[k];
        b[i] /= m[i * n + i];
    }
    return true;
}

// The negated values of the missing samples that give the least prediction error, or none when
// the normal equations cannot be solved.
std::vector<double> LeastErrorGaps(const std::vector<double>& known,
                                   const std::vector<std::size_t>& missing,
                                   const std::vector<double>& byLag) {
    // An entry depends only on the distance between two samples, and is 0 beyond the filter's
    // reach.
    const auto at = [&](std::size_t a, std::size_t b) {
        const std::size_t lag = a > b ? a - b : b - a;
        return lag < byLag.size() ? byLag[lag] : 0.0;
    };
    const std::size_t c = missing.size();
    std::vector<double> m(c * c), y(c, 0.0);
    for (std::size_t k = 0; k < c; ++k) {
        for (std::size_t j = 0; j < c; ++j) m[k * c + j] = at(missing[k], missing[j]);
        // The missing samples must be 0 in known, so that only true samples reach the right side.
        // Leaving out its minus sign is what makes the solution come out negated.
        for (std::size_t p = 0; p < known.size(); ++p) y[k] += known[p] * at(missing[k], p);
    }
    if (!SolveDense(m, y)) y.clear();
    return y;
}

int PassBudget(double clippedShare, const Rules& rules) {
    const int spare = rules.ignored == Stop::kBudget ? 1 : 0;
    if (clippedShare > 0.1) return rules.minPasses + spare;
    // The budget falls steeply with the clipped share. One sample of 512 gives ((0.1 - 0.00195) /
    // 0.1)^4 = 0.924, and by the default rules 3 + 0.924 x 17 = 18.7, cut to 18. Just under a
    // tenth it meets minPasses.
    const double lightness = std::pow((0.1 - clippedShare) / 0.1, 4);
    return static_cast<int>(rules.minPasses + lightness * (rules.maxPasses - rules.minPasses)) +
           spare;
}

Reference RestoreByTheRules(const Signal& frame, float threshold, float clipLevel, Rules rules) {
    const std::size_t n = frame.size();
    std::vector<double> x(frame.begin(), frame.end());
    std::vector<std::size_t> clipped;
    for (std::size_t i = 0; i < n; ++i)
        if (std::abs(frame[i]) >= threshold) clipped.push_back(i), x[i] = 0;
    const std::size_t c = clipped.size();
    // In a frame of 512, one clipped sample gives order 5, 25 give 77, and from 56 on the limit of
    // 170 holds.
    const std::size_t order = std::min(n / 3, 3 * c + 2);
    const int budget = PassBudget(static_cast<double>(c) / static_cast<double>(n), rules);
    // This copy keeps zeros at the clipped places for the solver, while x takes in the estimates
    // from which the next pass fits its predictor.
    const std::vector<double> known = x;
    Reference result{frame};
    std::vector<double> filter(order + 1, 0.0);
    filter[0] = 1;
    for (int pass = 0; pass < budget; ++pass) {
        filter = Predictor(x, order, 0.01 * clipLevel * clipLevel, filter);
        double sum = 0;
        for (const double tap : filter) sum += std::abs(tap);
        if (pass > 0 && rules.ignored != Stop::kUnstable && sum >= static_cast<double>(order)) {
            result.stop = Stop::kUnstable;
            return result;
        }
        std::vector<double> y = LeastErrorGaps(known, clipped, Autocorrelation(filter, order + 1));
        // One estimate of 10 or more discards the whole pass, before anything is written to the
        // frame. An empty y means a failed solve, so at least one sample has to be clipped.
        if (y.empty() || std::ranges::any_of(y, [](double v) { return std::abs(v) >= 10; })) {
            result.stop = Stop::kDiverged;
            return result;
        }
        double change = 0;
        for (std::size_t k = 0; k < c; ++k) {
            const double ceiling = frame[clipped[k]];
            // A restored sample may move only outwards from its own input: at 0.7 an estimate of
            // 0.6 becomes 0.7 and one of 0.9 stays. Negative samples mirror this.
            const double value = ceiling > 0 ? std::max(-y[k], ceiling) : std::min(-y[k], ceiling);
            change += std::abs(x[clipped[k]] - value);
            x[clipped[k]] = value;
            result.frame[clipped[k]] = static_cast<float>(value);
        }
        result.passes = pass + 1;
        // The first pass is exempt because its change is measured from zeros. After it, a mean
        // change of at most 0.001 ends the loop, and unlike the two stops above this one keeps the
        // pass it ends on.
        if (pass > 0 && rules.ignored != Stop::kSettled &&
            change <= 0.001 * static_cast<double>(c)) {
            result.stop = Stop::kSettled;
            return result;
        }
    }
    return result;
}

// Each frame ends by another rule. The passes are counted by hand from the rules, the restored
// samples must match the rules read in double precision, and would differ measurably if the rule
// that ended the frame were skipped.
TEST(DeClipLpc, SpendsItsPassBudgetAndStopsByItsRules) {
    const Signal speech = RecordedSpeech().channels[0];
    const Signal loud = Buzz(200, 12, 512);
    const Rules wide = {.minPasses = 1, .maxPasses = 40};
    struct Case {
        const char* what;
        SignalView frame;
        double ceilingOfPeak;
        Rules rules;
        Stop stop;
        int passes;
    };
    const Case cases[] = {
        // 56 of 512 clipped: past a tenth, so the fewest passes
        {"heavy", Slice(speech, 250000, 512), 0.6, {.minPasses = 1}, Stop::kBudget, 1},
        {"heavy", Slice(speech, 250000, 512), 0.6, {.minPasses = 2}, Stop::kBudget, 2},
        {"heavy", Slice(speech, 250000, 512), 0.6, {.minPasses = 3}, Stop::kBudget, 3},
        // 25 of 512: 1 + ((0.1 - 25/512) / 0.1)^4 x 39 = 3.68, and 3 + 0.0687 x 17 = 4.17
        {"light", Slice(speech, 144000, 512), 0.8, wide, Stop::kBudget, 3},
        {"light", Slice(speech, 144000, 512), 0.8, {}, Stop::kBudget, 4},
        {"one sample", Slice(speech, 120000, 512), 0.9, {}, Stop::kUnstable, 1},
        {"settling", Slice(speech, 120000, 512), 0.7, {}, Stop::kSettled, 4},
        {"far past full scale", loud, 0.95, wide, Stop::kDiverged, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto ceiling = static_cast<float>(c.ceilingOfPeak * Peak(c.frame));
        const float threshold = 0.99f * ceiling;
        const Signal clipped = Clipped(Signal(c.frame.begin(), c.frame.end()), ceiling);
        const Reference reference = RestoreByTheRules(clipped, threshold, ceiling, c.rules);
        EXPECT_EQ(reference.stop, c.stop);
        EXPECT_EQ(reference.passes, c.passes);

        // Each case gets a new restorer, so no filter or setting carries over from the case
        // before.
        declip::CDeclipLpc restorer(c.frame.size());
        restorer.SetMinPasses(c.rules.minPasses);
        restorer.SetMaxPasses(c.rules.maxPasses);
        Signal restored = clipped;
        restorer.Restore(restored, threshold, ceiling);
        const double tolerance = 2e-4 * ceiling;
        EXPECT_LT(MaxDifference(restored, reference.frame), tolerance);
        // Skipping the rule that ended the frame must move the result by more than ten tolerances,
        // or the match above would not prove that the rule was applied. Divergence is left out
        // because the reference cannot skip it.
        if (c.stop != Stop::kDiverged) {
            Rules skipped = c.rules;
            skipped.ignored = c.stop;
            EXPECT_GT(MaxDifference(restored,
                                    RestoreByTheRules(clipped, threshold, ceiling, skipped).frame),
                      10 * tolerance);
        }
    }
}

TEST(GapSolver, SolvesInFloatAndRefusesAnIndefiniteMatrix) {
    // A triangle of 40 lags gives a positive definite matrix. The positions come in runs of up to
    // three, in groups at least 51 apart; at that distance entries are 0, so the groups do not
    // affect one another.
    Signal byLag(40);
    for (std::size_t k = 0; k < byLag.size(); ++k) byLag[k] = 40.0f - k;
    std::vector<int32_t> positions;
    for (int32_t t = 0; t < 400; ++t)
        if (t % 7 < 3 && t % 170 < 120) positions.push_back(t);
    const Signal solution = WhiteNoise(1.0, positions.size());
    Signal values(positions.size());
    // The right side is the matrix times a known solution, which Solve must then put in its place.
    for (std::size_t i = 0; i < values.size(); ++i) {
        for (std::size_t j = 0; j < values.size(); ++j)
            values[i] += std::max(40 - std::abs(positions[i] - positions[j]), 0) * solution[j];
    }
    GapSolver<float> solver;
    ASSERT_TRUE(solver.Solve(positions, byLag, values));
    EXPECT_LT(MaxDifference(values, solution), 1e-3);
    // Neighbouring positions now give the block 1 2 / 2 1, whose determinant is -3, so the matrix
    // cannot be positive definite.
    EXPECT_FALSE(solver.Solve(positions, Signal{1.0f, 2.0f}, values));
}

}  // namespace
}  // namespace sonavex::test
