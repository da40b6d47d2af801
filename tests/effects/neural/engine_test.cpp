// The engines against closed forms and against models that misbehave.

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "effects/neural/de_reverb/de_reverb_engine.h"
#include "effects/neural/denoise_general/denoise_engine.h"
#include "effects/neural/music_balance/separation_models.h"
#include "effects/neural/music_balance/spectrogram_engine.h"
#include "effects/neural/older_de_wind/de_wind_engine.h"
#include "effects/neural/spectral_recovery/recovery_engine.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

/// Lives on the test's stack, so releasing it does nothing.
class ScriptedDenoiser final : public dnsgnr::Inference {
public:
    // The second pointer is ignored: a script's result reaches the engine through its edits in
    // place, over the `values` times `frames` floats that GetShape reports.
    void Run(float* input, float*) override { script({input, std::size_t{values} * frames}); }
    void Release() override {}
    void ResetState() override {}
    void GetShape(uint32_t* valuesPerFrame, uint32_t* frameCount) override {
        *valuesPerFrame = values;
        *frameCount = frames;
    }

    std::function<void(std::span<float>)> script;
    uint32_t values = 1282;
    uint32_t frames = kFrames;
};

// Predicts 1.0 for every bin whatever the input, and keeps the first row of the latest block to
// show how the engine encodes it.
class FlatPredictor final : public SpectralRecoveryModel {
public:
    void Run(const float* input, float* output) override {
        firstRow.assign(input, input + kBins);
        std::fill_n(output, kBins * kFrames, 1.0f);
    }
    void GetShape(uint32_t* inputValues, uint32_t* outputValues, uint32_t* frames) override {
        *inputValues = *outputValues = kBins;
        *frames = kFrames;
    }
    void Release() override {}

    Signal firstRow;
};

/// A mask that halves every bin.
class HalvingMask final : public neural::MaskModel {
public:
    bool Infer(std::span<float> buffer) override {
        std::ranges::fill(buffer.first(DeReverbModel::kRegionSize), 0.5f);
        return true;
    }
};

// Process may hold samples back, so Drain writes right behind what is already there. Together they
// must return as many samples as went in.
Signal Through(neural::ResamplingEngine& engine, SignalView input) {
    Signal out(input.size());
    const std::size_t written = engine.Process(input, out);
    EXPECT_EQ(written + engine.Drain(std::span(out).subspan(written)), input.size());
    return out;
}

/// The magnitude that the post-filter gives one bin of 641, in the last of several frames.
double Filtered(const std::vector<float>& inputs, float modelGain, std::size_t bin,
                neural::RemovalSettings settings) {
    dnsgnr::PostFilter filter;
    Signal denoised;
    for (const float magnitude : inputs) {
        Signal input(1282);
        // The bins are interleaved pairs, so 1282 floats make 641 bins, and the magnitude sits in
        // one imaginary part. The filter rewrites `denoised` in place, and its history holds just
        // the frames of this call.
        input[2 * bin + 1] = magnitude;
        denoised = Scaled(input, modelGain);
        filter.Apply(input, denoised, settings, 641);
    }
    return denoised[2 * bin + 1];
}

TEST(DenoisePostFilter, FollowsItsClosedForm) {
    // What was removed is compressed by a power law around 160e-6: a residual of 6 with a curve of
    // 1 gives 160e-6 x 37500^0.7, about 0.255.
    const auto floor = [](double residual, double curve) {
        return 160e-6 * std::pow(residual / 160e-6, 0.7 * curve);
    };
    const double levelGain = std::pow(10.0, -4.0 / 20);
    EXPECT_NEAR(Filtered({8}, 0.25f, 300, {60, 0}), 2, 1e-5);
    // Strength 60 passes the model's 2 as it is. Half of that gives back 1 - 0.5^0.3, about 0.19,
    // of the 6 removed: about 3.13.
    EXPECT_NEAR(Filtered({8}, 0.25f, 300, {30, 0}), 2 + 6 * (1 - std::pow(0.5, 0.3)), 1e-5);
    // A model gain of 3 would make 24 out of 8; the result is held at the input, even with the
    // level at 100.
    EXPECT_NEAR(Filtered({8}, 3.0f, 300, {60, 100}), 8, 1e-5);
    // At full strength a gain g is lowered further by g^2 / (g^2 + 1e-5). For g = 1e-3 that is
    // 1/11, so 8e-3 becomes about 7.3e-4.
    EXPECT_NEAR(Filtered({8}, 1e-3f, 300, {100, 0}), 8e-3 * 1e-6 / (1e-6 + 1e-5), 1e-6);
    for (const auto& [bin, curve] : {std::pair{10, 0.9}, {20, 1.0}, {74, 0.9}, {300, 0.8}})
        EXPECT_NEAR(Filtered({8}, 0.25f, bin, {60, 20}), 2 + levelGain * floor(6, curve), 1e-4)
            << bin;

    // A loud frame counts for exactly 188 frames, and a NaN for none.
    std::vector<float> frames(188, 8.0f);
    // At a gain of 0.25 the loud frame leaves a residual of 6000. The NaN adds nothing to the sum
    // but still counts in the divisor, hence 186 ordinary frames and a division by 188.
    frames[0] = 8000;
    frames[1] = NAN;
    EXPECT_NEAR(Filtered(frames, 0.25f, 20, {60, 20}),
                2 + levelGain * (floor(6000, 1) + 186 * floor(6, 1)) / 188, 1e-4);
    // Two more frames push both the loud one and the NaN out of the last 188.
    frames.resize(190, 8.0f);
    EXPECT_NEAR(Filtered(frames, 0.25f, 20, {60, 20}), 2 + levelGain * floor(6, 1), 1e-4);
}

// At full strength the level adds only the floor, whose gain is 10^((0.5 level - 10) / 20) and
// nothing at level 0; the model and the floor's shape cancel out of the ratios.
TEST(DeReverbEngine, RaisesItsFloorByHalfADecibelPerPercentOfLevel) {
    const Signal input = WhiteNoise(0.3, Seconds(3));
    const auto run = [&](uint32_t levelPercent) {
        dereverb::DeReverb engine(dereverb::FrameSizeForRate(kRate),
                                  std::make_unique<HalvingMask>());
        const neural::RemovalSettings settings{.strengthPercent = 100,
                                               .levelPercent = levelPercent};
        Signal out(input.size());
        const std::size_t written = engine.Feed(input, out, settings);
        EXPECT_EQ(written + engine.Flush(std::span(out).subspan(written), settings), input.size());
        return out;
    };
    const Signal unfloored = run(0);
    const auto floorDb = [&](uint32_t levelPercent) {
        return RmsDb(Mix(run(levelPercent), unfloored, -1.0));
    };
    // Level 0 has no floor to compare with, so level 1 is the reference: level 11 must lie 5 dB
    // above it, and level 41 20 dB.
    const double lowest = floorDb(1);
    for (const uint32_t levelPercent : {11u, 41u})
        EXPECT_NEAR(floorDb(levelPercent) - lowest, 0.5 * (levelPercent - 1), 1e-3) << levelPercent;
}

/// Answers one real gain for every bin, as the sigmoids of a mask for compressed bins.
class FixedGainMask final : public neural::MaskModel {
public:
    // The logit of the stored value is `gain` raised to kCompression, which is the gain for a bin
    // whose magnitude is compressed by the same power.
    explicit FixedGainMask(float gain)
        : m_sigmoid(1.0f / (1.0f + std::exp(-std::pow(gain, OpenVinoModel::kCompression)))) {}

    bool Infer(std::span<float> buffer) override {
        // A row is kBins real parts, then kBins imaginary ones. 0.5 is the sigmoid of zero, so the
        // mask turns no phase. The buffer must hold whole rows, or the fills run past its end.
        for (std::size_t at = 0; at < buffer.size(); at += 2 * OpenVinoModel::kBins) {
            std::fill_n(&buffer[at], OpenVinoModel::kBins, m_sigmoid);
            std::fill_n(&buffer[at + OpenVinoModel::kBins], OpenVinoModel::kBins, 0.5f);
        }
        return true;
    }

private:
    float m_sigmoid;
};

TEST(OlderDeWindEngine, RaisesItsFloorByThreeTenthsOfADecibelPerPercent) {
    // The model all but removes the tone, so what comes out past its own share is the floor,
    // in the tone's phase: its gain is 10^((0.3 level - 10) / 20), and none at level 0.
    constexpr uint32_t kLowRate = 16000;
    constexpr float kModelGain = 1e-3f;
    const Signal tone = Sine(500, 0.5, 3 * kLowRate, kLowRate);
    const auto amplitude = [&](uint32_t level) {
        dewind::DeWind engine(dewind::FrameSizeForRate(kLowRate),
                              std::make_unique<FixedGainMask>(kModelGain));
        const neural::RemovalSettings settings{100, level, 2000};
        Signal out(tone.size());
        std::size_t written = engine.Feed(tone, out, settings);
        // Flush may need several calls. One that returns 0 ends the loop, which could otherwise
        // run for ever, and the count below reports the shortfall.
        while (written < out.size()) {
            const std::size_t more = engine.Flush(std::span(out).subspan(written), settings);
            if (more == 0) break;
            written += more;
        }
        EXPECT_EQ(written, tone.size());
        return ToneAmplitude(Slice(out, kLowRate, kLowRate), 500, kLowRate);
    };
    const double bare = amplitude(0);
    EXPECT_NEAR(bare, 0.5 * kModelGain, 1e-6);
    // The floor is in phase with the model's share, so the amplitudes subtract directly. With
    // level 1 as the reference, level 20 must be 19 x 0.3 = 5.7 dB higher, a ratio of about 1.93.
    const double lowestFloor = amplitude(1) - bare;
    EXPECT_GT(lowestFloor, 5 * bare);
    for (const uint32_t level : {20u, 40u, 60u}) {
        EXPECT_NEAR((amplitude(level) - bare) / lowestFloor,
                    std::pow(10.0, 0.3 * (level - 1.0) / 20), 1e-3)
            << level;
    }
}

// A script that changes nothing removes nothing, which leaves the floor at level 20 nothing to
// scale, so the output must match the input. Broken values must come out nearly as if the model
// had left them alone.
TEST(DenoiseEngine, JoinsBlocksAndRepairsWhatAModelBreaks) {
    const Signal input = WhiteNoise(0.1, 200000);
    const struct {
        const char* name;
        uint32_t values;
        std::function<void(std::span<float>)> script;
        double leastSnrDb;
    } cases[] = {
        {"unchanged", 1282, [](auto) {}, 100},
        {"wider than the spectrum", 2000, [](auto) {}, 100},
        {"all NaN", 1282, [](auto block) { std::ranges::fill(block, NAN); }, 100},
        {"infinities", 1282, [](auto block) { std::ranges::fill(block.first(9000), INFINITY); },
         100},
        {"one NaN", 1282, [](auto block) { block[641 * 50 + 9] = NAN; }, 40},
    };
    for (const auto& [name, values, script, leastSnrDb] : cases) {
        // Declared before the engine that points to it, so that it is destroyed after it.
        ScriptedDenoiser model;
        model.values = values;
        model.script = script;
        dnsgnr::DenoiseGeneral2 engine(neural::ModelPtr<dnsgnr::Inference>(&model),
                                       dnsgnr::ConfigWithFrameSize(44100, 1280), 44100);
        engine.Configure({60, 20});
        EXPECT_GE(SnrDb(Slice(input, 640), Slice(Through(engine, input), 640)), leastSnrDb) << name;
    }
    ScriptedDenoiser tooShort;
    tooShort.frames = 149;
    EXPECT_FALSE(dnsgnr::HasUsableShape(tooShort));
}

TEST(RecoveryEngine, EncodesThePassbandAndBlendsThePredictionIn) {
    FlatPredictor model;
    CSpectralRecoveryEngine engine(neural::ModelPtr<SpectralRecoveryModel>(&model), kRate);
    engine.Configure({4500, 100, 100});
    // Silence shows the limits of the encoding: the 96 bins up to the cutoff, 96 x 46.875 Hz =
    // 4500 Hz, rest at -3, the logarithm of 1e-3, and the 416 above are marked -100.
    Through(engine, Signal(2000));
    EXPECT_EQ(model.firstRow, Concatenate(Signal(96, -3.0f), Signal(416, -100.0f)));

    const Signal input = Mix(Sine(40 * 46.875, 0.5, kRate), WhiteNoise(1e-4, kRate));
    const Signal out = Through(engine, input);
    // The tone is at the centre of bin 40 and the row starts at bin 1, hence index 39. Half the
    // tone's amplitude times a window sum of 1023 / 2 is 127.875, whose logarithm is about 2.107.
    EXPECT_NEAR(model.firstRow[39], std::log10(0.5 * 1023 / 4), 1e-3);
    // The ramp runs from 3328 Hz to the cutoff, so it is at a half here.
    EXPECT_NEAR(BandLevelDb(out, 3714, 4114) - BandLevelDb(out, 6000, 6400), -6, 1.5);
    EXPECT_NEAR(BandLevelDb(out, 2500, 3100), BandLevelDb(input, 2500, 3100), 1);
}

TEST(SeparationEngine, HalvesTheMixtureForEqualEstimatesAndDropsTheTopOctave) {
    const auto model = mb::CreateInferenceBypass();
    MbSpectrogramEngine engine(*model, 1);
    const Signal low = Sine(1000, 0.4, 40000, 44100);
    engine.Input(0).Push(Mix(low, Sine(15000, 0.4, low.size(), 44100)));
    engine.SeparateBlock();
    const MbSpectrogramEngine::Stems& stems = engine.Output(0);
    // A block has its full length although 40000 samples were pushed. The comparison ends at
    // sample 33312, inside them, and expects the low tone at 0.75 of its amplitude without the 15
    // kHz one.
    EXPECT_EQ(stems.vocals.Size(), 514048u);
    for (const SignalView stem : {stems.vocals.View(), stems.accompaniment.View()})
        EXPECT_LT(MaxDifference(Slice(stem, 13312, 20000), Slice(Scaled(low, 0.75), 13312, 20000)),
                  1e-3);
}

// A model that halves every bin, at a strength that passes its output on: the side of a pair is
// halved as the mid is, and where the mid is silent the side passes as it is.
TEST(DenoiseEngine, GivesTheSideOfAPairTheGainsOfItsMid) {
    const Signal noise = WhiteNoise(0.1, 200000), otherNoise = WhiteNoise(0.1, 200000, 5);
    const struct {
        const char* name;
        Signal mid;
        double sideGain;
    } cases[] = {
        {"noise in both", noise, 0.5},
        {"a silent mid", Signal(noise.size()), 1.0},
    };
    for (const auto& [name, mid, sideGain] : cases) {
        ScriptedDenoiser model;
        model.script = [](std::span<float> block) {
            for (float& value : block) value *= 0.5f;
        };
        dnsgnr::DenoiseGeneral2 engine(neural::ModelPtr<dnsgnr::Inference>(&model),
                                       dnsgnr::ConfigWithFrameSize(44100, 1280), 44100,
                                       neural::ResamplingEngine::Side::kCarried);
        engine.Configure({60, 0});
        Signal out(mid.size()), sideOut(mid.size());
        const std::size_t written = engine.Process(mid, out, otherNoise, sideOut);
        EXPECT_EQ(written + engine.Drain(std::span(out).subspan(written),
                                         std::span(sideOut).subspan(written)),
                  mid.size());
        EXPECT_LT(MaxDifference(Slice(out, 640), Slice(Scaled(mid, 0.5), 640)), 1e-6) << name;
        // A silent mid offers no ratio of output to input to take a gain from; the side is then
        // expected at a gain of 1.
        EXPECT_LT(MaxDifference(Slice(sideOut, 640), Slice(Scaled(otherNoise, sideGain), 640)),
                  1e-6)
            << name;
    }
}

}  // namespace
}  // namespace sonavex::test
