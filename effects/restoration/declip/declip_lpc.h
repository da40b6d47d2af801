#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "effects/restoration/linear_prediction/gap_solver.h"
#include "effects/restoration/linear_prediction/levinson.h"
#include "effects/restoration/linear_prediction/padded_transform.h"

namespace sonavex::declip {

/// Restores the clipped samples of a frame. It takes them as missing, and in turn fits a linear
/// predictor to the frame and gives them the values with the least prediction error, each at least
/// as loud as it was clipped to, with its sign.
class CDeclipLpc {
public:
    explicit CDeclipLpc(std::size_t frameSize);

    /// The passes allowed run from the most, for hardly any clipping, down to the fewest for a
    /// tenth of the frame or more.
    void SetMinPasses(int passes) { m_minPasses = passes; }
    void SetMaxPasses(int passes) { m_maxPasses = passes; }
    int GetMinPasses() const { return m_minPasses; }
    int GetMaxPasses() const { return m_maxPasses; }
    std::size_t GetFrameSize() const { return m_frameSize; }

    /// Samples count as clipped from `threshold` upwards. The model's error counts as negligible on
    /// the scale of `clipLevel`. The frame stays as it is when nothing is known of it, or when even
    /// the first estimate diverges.
    void Restore(std::span<float> frame, float threshold, float clipLevel);

private:
    bool Classify(std::span<const float> frame, float threshold);
    int PassBudget() const;
    std::span<const float> Lpc(std::size_t order, float negligibleError);
    bool SolveForClipped(std::span<const float> filter);
    float AdoptSolution();

    std::size_t m_frameSize;
    std::size_t m_maxOrder;
    int m_minPasses = 3;
    int m_maxPasses = 20;

    std::vector<int32_t> m_clipped;
    std::vector<float> m_observed;  // each clipped sample as it came, a floor to its magnitude
    std::vector<float> m_known;     // zero where clipped, and for m_maxOrder on either side
    std::vector<float> m_estimate;  // the frame in its current state

    PaddedTransform<float> m_transform;
    PaddedTransform<float>::Spectrum m_spectrum;
    LevinsonRecursion<float> m_recursion;
    std::vector<float> m_filter;  // the last one that was sound, even from an earlier frame

    std::vector<float> m_byLag;  // the filter's autocorrelation, on both sides of lag 0
    std::vector<float> m_solution;
    GapSolver<float> m_solver;
};

}  // namespace sonavex::declip
