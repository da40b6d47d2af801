#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "effects/restoration/linear_prediction/gap_solver.h"
#include "effects/restoration/linear_prediction/levinson.h"
#include "effects/restoration/linear_prediction/padded_transform.h"

namespace sonavex::declick_ar {

/// The order of the model sizes everything else.
struct Geometry {
    constexpr std::size_t Frame() const { return 8 * order; }
    constexpr std::size_t Hop() const { return 2 * order; }

    std::size_t order;
};

struct Detection {
    float threshold = 2.0f;  ///< In standard deviations of the prediction error.
    std::size_t mergeDistance = 20;
};

/// De-clicks single frames: fits an autoregressive model, marks the samples that it cannot explain
/// and gives them the values that it explains best. Nothing carries over from frame to frame.
class FrameRepairer {
public:
    explicit FrameRepairer(Geometry geometry);

    /// The first and last `order` samples stay as they are, and so does a frame without a model.
    /// Only the first `streamLength` samples belong to the stream; the zeros after them are left
    /// out of the model and the search, and only samples with `order` of the stream on either side
    /// are repaired.
    void RunFrame(std::span<const float> frame, const Detection& detection,
                  std::size_t streamLength);
    std::span<const double> Repaired() const { return m_x; }

private:
    using Transform = PaddedTransform<double>;

    bool EstimateModel();
    void FindDamage(const Detection& detection, std::size_t streamLength);
    void Interpolate();

    std::size_t m_order;
    std::vector<double> m_x;
    Transform m_transform;
    Transform::Spectrum m_frameSpectrum;
    Transform::Spectrum m_filterSpectrum;
    LevinsonRecursion<double> m_model;
    std::vector<int32_t> m_damaged;
    std::vector<double> m_known;
    std::vector<double> m_solution;
    GapSolver<double> m_solver;
};

}  // namespace sonavex::declick_ar
