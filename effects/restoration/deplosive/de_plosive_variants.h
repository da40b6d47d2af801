#pragma once

#include <array>
#include <vector>

#include "effects/restoration/deplosive/de_plosive.h"

// Other treatments of a pop, which the effect does not offer at present.

namespace sonavex::deplosive {

/// Pulls each bin up to the cutoff down towards its own recent mean.
class DePlosiveMovAvgBin final : public DePlosiveCurrent {
public:
    explicit DePlosiveMovAvgBin(uint32_t sampleRate) : DePlosiveCurrent(sampleRate) {}

    void SetCutoff(int32_t hertz) override { m_histories.resize(BinOf(hertz) + 1); }
    void SetStrength(int32_t strength) override { m_strength = static_cast<float>(strength); }

    /// Adds a frame to the means and tells whether it belongs to a pop. Process does not do this,
    /// so the means are 0 until the owner does.
    bool RememberAndDetect(std::span<const float> magnitudes);
    void AttenuateFrame(std::span<float> magnitudes) override;

private:
    using History = std::array<float, 30>;

    std::vector<History> m_histories;  // by bin
    float m_strength = 50.0f;
};

/// Holds the frames of a pop back, for ten hops at most, and then bridges the low bins from the
/// frame before it to the frame after it. The strength has no influence.
class DePlosiveLookAhead final : public DePlosive {
public:
    explicit DePlosiveLookAhead(uint32_t sampleRate) : DePlosive(sampleRate) {}

    void SetCutoff(int32_t hertz) override { m_cutoffBin = BinOf(hertz); }
    void SetStrength(int32_t /*strength*/) override {}
    void Process(std::span<const float> in, SampleQueue& out) override;
    /// The frames of a pop that has not ended come out untreated.
    void Flush(SampleQueue& out) override;
    void Reset() override;

private:
    void BridgeHeldFrames();
    void ReleaseHeldFrames(SampleQueue& out);

    Fft m_fft;
    Spectrum m_current;
    std::vector<Spectrum> m_held;
    std::array<float, kBins> m_magnitudesBefore{};
    std::size_t m_cutoffBin = 0;
};

}  // namespace sonavex::deplosive
