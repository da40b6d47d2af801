#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "sonavex/companions/inference.h"

namespace sonavex::models {

/// Takes for vocals what is in the centre and stands out from the bed of the music, which is the
/// median of each bin over three seconds. Long notes therefore count as accompaniment, and a
/// centred lead instrument as a voice.
class VoiceSeparator final : public mb::Inference {
public:
    VoiceSeparator();

    void Run(const float* const* left, const float* const* right) override;
    void GetOutput(int32_t channel, float* const* vocals, float* const* accompaniment) override;
    void Release() override { std::default_delete<VoiceSeparator>()(this); }

private:
    void CollectTaps();
    void UpdateBed(std::size_t tap);
    void EstimateVocals(std::size_t frame);

    std::array<std::vector<float>, 2> m_mixture;
    std::vector<float> m_vocals;

    /// The centre of every fourth frame, without those that tell nothing.
    std::vector<float> m_taps;
    /// For each fourth frame, the rows of m_taps that precede it.
    std::vector<std::size_t> m_tapsBefore;
    std::array<float, kBins> m_bed{};
    std::array<float, kBins> m_bassRamp{};
};

}  // namespace sonavex::models
