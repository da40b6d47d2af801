#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "effects/restoration/de_hiss/frame_layout.h"
#include "effects/restoration/de_hiss/level_history.h"
#include "effects/restoration/de_hiss/noise_floor_estimator.h"
#include "effects/restoration/noise_common/overlap_framer.h"

namespace sonavex::dehiss {

struct LearningSettings {
    /// Learn a level per bin within `band`, not one flat level from wherever there is signal.
    bool usesGivenBand = false;
    BinRange band;  ///< May reach past the last bin, or be empty.
};

/// Learns one channel's noise profile from an estimate of the floor about every 0.2 s. Estimates
/// are kept, over any number of passages, until Reset. Frames of 128 samples or fewer give none.
class HissLearner {
public:
    /// The layout must outlive the learner.
    explicit HissLearner(const FrameLayout& layout);

    void Feed(std::span<const float> samples, const LearningSettings& settings);
    /// Ends a passage and writes the profile of all estimates so far: 30 dB above their floor.
    void Finish(const LearningSettings& settings, std::span<float> profile);
    void Reset();

private:
    void LearnFrame(std::span<const float> frame, const LearningSettings& settings);
    void EstimateNoiseFloor(const LearningSettings& settings);
    void EstimateInAutomaticBand(std::span<float> floor);
    /// The estimates that know a bin. Valid until the next call.
    std::span<float> KnownValuesAt(std::size_t bin);

    const FrameLayout& m_layout;
    std::size_t m_intervalFrames;
    OverlapFramer m_framer;
    LevelHistory m_levels;
    FrameTransform m_transform;
    NoiseFloorEstimator m_estimator;

    std::vector<std::vector<float>> m_estimates;
    std::size_t m_topBinSum = 0;

    std::vector<float> m_frame;
    std::vector<float> m_magnitudes;
    std::vector<float> m_known;
};

}  // namespace sonavex::dehiss
