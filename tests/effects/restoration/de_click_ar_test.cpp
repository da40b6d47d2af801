#include "sonavex/params/de_click_ar.h"

#include <gmock/gmock.h>

#include <cmath>

#include "effects/restoration/declick_ar/frame_repairer.h"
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
            if (const int lag = std::abs(at[i] - at[j]); lag < std::ssize(byLag))
                m[i][j] = byLag[lag];
        }
    }
    for (int k = 0; k < n; ++k) {
        for (int i = 0; i < n; ++i) {
            const double factor = i == k ? 0.0 : m[i][k] / m[k][k];
            for (int j = k; j < n; ++j) m[i][j] -= factor * m[k][j];
            b[i] -= factor * b[k];
        }
    }
    for (int i = 0; i < n; ++i) b[i] /= m[i][i];
    return b;
}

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
    for (const double a : SolveDense(r, lags, {r.begin() + 1, r.end()})) filter.push_back(-a);
    double error = 0.0;
    for (int k = 0; k <= order; ++k) error += filter[k] * r[k] / n;

    std::vector<int> damaged;
    for (int t = order; t < n; ++t) {
        double residual = 0.0;
        for (int k = 0; k <= order; ++k) residual += filter[k] * x[t - k];
        if (std::abs(residual) <= detection.threshold * std::sqrt(error)) continue;
        if (damaged.empty() || t - damaged.back() > static_cast<int>(detection.mergeDistance))
            damaged.push_back(t);
        while (damaged.back() < t) damaged.push_back(damaged.back() + 1);
    }
    std::erase_if(damaged, [&](int t) { return t >= n - order; });

    const Vector c = Autocorrelation(filter, order);
    for (const int t : damaged) x[t] = 0.0;
    Vector b(damaged.size());
    for (std::size_t i = 0; i < b.size(); ++i)
        for (int k = -order; k <= order; ++k) b[i] -= c[std::abs(k)] * x[damaged[i] - k];
    b = SolveDense(c, damaged, b);
    for (std::size_t i = 0; i < b.size(); ++i) x[damaged[i]] = b[i];
    return x;
}

TEST(DeClickAr, RepairsAFrameAsDenseAlgebraDoes) {
    const std::pair<int, declick_ar::Detection> cases[] = {
        {32, {3.0f, 1}}, {32, {1.0f, 50}}, {71, {1.5f, 5}}, {92, {2.0f, 25}}};
    for (const auto& [order, detection] : cases) {
        const declick_ar::Geometry geometry{static_cast<std::size_t>(order)};
        Signal frame = Mix(WhiteNoise(0.05, geometry.Frame()), Buzz(300, 0.2, geometry.Frame()));
        frame[geometry.Frame() / 2] += 0.5f;
        declick_ar::FrameRepairer repairer(geometry);
        repairer.RunFrame(frame, detection);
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
    for (const std::size_t blockFrames : {100, 20000})
        EXPECT_EQ(RunRecipe("de-click-ar", Mono(clicking), {.blockFrames = blockFrames}).sound,
                  out);
}

TEST(DeClickAr, DrainsAShortStreamHopByHop) {
    auto effect = Open(DSP_ID_DECLICK_AR, FloatFormat(kRate, 1));
    EXPECT_EQ(Stream(effect, Mono(Signal(3000))).Frames(), 0);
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
    EXPECT_EQ(linked[0], linked[1]);
    EXPECT_EQ(linked.Frames() + apart.Frames() + rest.Frames(), 2000);
    EXPECT_NEAR(ToneAmplitude(rest[1], 1000), 0.1, 0.01);
}

TEST(DeClickAr, EditsGoToTheCustomPresetUnclamped) {
    auto effect = Open(DSP_ID_DECLICK_AR, FloatFormat(kRate, 1));
    EXPECT_EQ(TrySet<uint32_t>(effect.Effect(), kPreset, 0), S_FALSE);
    EXPECT_EQ(TrySet<uint32_t>(effect.Effect(), kPreset, 4), E_INVALIDARG);
    EXPECT_EQ(TrySet<float>(effect.Effect(), kThreshold, NAN), E_INVALIDARG);
    effect.Set<uint32_t>(kPreset, 1);
    effect.Set<float>(kThreshold, 5.0f);
    EXPECT_EQ(effect.Get<uint32_t>(kPreset), kCustomPreset);
    effect.Set<uint32_t>(kPreset, 2);
    effect.Set<uint32_t>(kPreset, kCustomPreset);
    EXPECT_EQ(effect.Get<float>(kThreshold), 5.0f);
    EXPECT_EQ(effect.Get<int32_t>(kClickLength), 100);
}

}  // namespace
}  // namespace sonavex::test
