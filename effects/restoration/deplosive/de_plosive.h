#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "effects/restoration/deplosive/plosive_fft.h"
#include "effects/restoration/deplosive/plosive_framer.h"

namespace sonavex::deplosive {

/// Finds the pops in one channel; a derived class decides what to do about them. A pop starts with
/// a sudden rise between 20 and 80 Hz, and lasts while that band stays so far up.
///
/// Sensitivity and strength run from 0 to 100. Settings may change in mid-stream.
class DePlosive {
public:
    virtual ~DePlosive() = default;

    virtual void SetCutoff(int32_t hertz) = 0;
    virtual void SetStrength(int32_t strength) = 0;
    void SetSensitivity(int32_t sensitivity);

    /// Appends the whole hops that `in` completes.
    virtual void Process(std::span<const float> in, SampleQueue& out) = 0;
    /// Ends the stream and appends the rest.
    virtual void Flush(SampleQueue& out);
    /// Forgets the pop in progress.
    virtual void Reset();

protected:
    explicit DePlosive(uint32_t sampleRate);

    /// The first bin at or above a frequency.
    std::size_t BinOf(int32_t hertz) const;
    /// To be called once per frame; true while a pop lasts.
    bool Detect(std::span<const float> magnitudes);
    void EndPlosive() { m_levelDb = 0; }

    CPlosiveFramer m_framer;

private:
    uint32_t m_sampleRate;
    std::size_t m_lowBin;
    std::size_t m_highBin;
    float m_thresholdDb = 70.0f;
    float m_previousSum = 1.0f;
    int16_t m_levelDb = 0;  // the rise since the pop began; 0 without one
};

/// Treats each frame as it comes.
class DePlosiveCurrent : public DePlosive {
public:
    void Process(std::span<const float> in, SampleQueue& out) override;

protected:
    using DePlosive::DePlosive;

    virtual void AttenuateFrame(std::span<float> magnitudes) = 0;

private:
    FftMagnitude m_fft;
};

/// Lowers the bins up to 100 Hz a lot, and those from there to the cutoff a little.
class DePlosiveAttenuate final : public DePlosiveCurrent {
public:
    explicit DePlosiveAttenuate(uint32_t sampleRate) : DePlosiveCurrent(sampleRate) {}

    void SetCutoff(int32_t hertz) override;
    void SetStrength(int32_t strength) override;

private:
    void AttenuateFrame(std::span<float> magnitudes) override;

    std::vector<float> m_gains;  // by bin, up to the cutoff
    int32_t m_strength = 0;
};

std::unique_ptr<DePlosive> CreateDePlosiveAttenuate(uint32_t sampleRate);

}  // namespace sonavex::deplosive
