#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/sample_queue.h"
#include "effects/restoration/de_noise/minimum_statistics_tracker.h"
#include "effects/restoration/de_noise/spectral_subtraction.h"
#include "effects/restoration/noise_common/overlap_framer.h"
#include "platform/numeric/real_transform.h"

namespace sonavex::denoise {

/// A power of two of at least 128 that lasts about 10 to 20 ms.
std::size_t HopForRate(uint32_t sampleRate);
std::size_t HopForFrameStep(uint32_t sampleRate, double stepSeconds = 0.016);

/// Spectral subtraction for one channel, in half-overlapping Hamming frames and double precision.
/// Output sample k belongs to input sample k; the first hop of a pass is faded in.
class CNoiseReductionEngine {
public:
    enum class Mode {
        kLearn,     ///< The profile follows the tracker, and nothing comes out.
        kApply,     ///< Subtracts the profile.
        kAdaptive,  ///< Subtracts the tracker's running estimate, and leaves the profile alone.
    };

    /// Starts in Mode::kLearn with a profile of no noise.
    CNoiseReductionEngine(uint32_t sampleRate, std::size_t hop);

    std::size_t FrameLength() const { return m_window.size(); }
    std::size_t Bins() const { return m_profile.size(); }
    SubtractionRule& Rule() { return m_rule; }

    /// Also resets.
    void SetMode(Mode mode);
    /// Drops the samples held and restarts the tracker. The profile stays.
    void Reset();

    /// Appends whole hops, clamped to -1..1.
    void Process(std::span<const float> in, SampleQueue& out);
    /// Appends the samples still held, not clamped, and resets.
    void Flush(SampleQueue& out);

    /// Bins() levels in dB below a full-scale constant; -200 where there is no noise.
    void GetNoiseProfile(std::span<float> levelsDb) const;
    /// Bins without a level, or with a NaN, have no noise. Surplus levels are ignored.
    void SetNoiseProfile(std::span<const float> levelsDb);

private:
    /// Returns the first `count` samples of the frame's finished hop, as appended to `out`.
    std::span<float> ProcessFrame(std::span<const float> frame, std::size_t count,
                                  SampleQueue& out);
    void Analyse(std::span<const float> frame);
    std::span<const double> TrackNoise(std::span<const float> frame);
    void Subtract(std::span<const double> noise, std::span<float> out);

    Mode m_mode = Mode::kLearn;
    SubtractionRule m_rule;
    OverlapFramer m_framer;
    std::vector<double> m_window;
    float m_windowSum;
    std::vector<double> m_overlapNormaliser;
    numeric::RealTransform<double> m_transform;
    CMinimumStatisticsTracker m_tracker;
    std::vector<double> m_profile;  // noise power

    std::vector<float> m_learnable;
    std::vector<double> m_frame;
    std::vector<double> m_spectrum;
    std::vector<double> m_power;
    std::vector<double> m_gains;
    std::vector<double> m_overlap;
};

}  // namespace sonavex::denoise
