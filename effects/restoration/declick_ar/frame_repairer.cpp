#include "effects/restoration/declick_ar/frame_repairer.h"

#include <algorithm>
#include <cmath>

namespace sonavex::declick_ar {
namespace {

bool AllFinite(std::span<const double> values) {
    return std::ranges::all_of(values, [](double value) { return std::isfinite(value); });
}

}  // namespace

FrameRepairer::FrameRepairer(Geometry geometry)
    : m_order(geometry.order), m_x(geometry.Frame()), m_transform(geometry.Frame() + m_order) {}

void FrameRepairer::RunFrame(std::span<const float> frame, const Detection& detection,
                             std::size_t streamLength) {
    std::ranges::copy(frame, m_x.begin());
    if (streamLength <= 2 * m_order || !EstimateModel()) return;
    FindDamage(detection, streamLength);
    if (!m_damaged.empty()) Interpolate();
}

bool FrameRepairer::EstimateModel() {
    m_transform.Forward(m_x, m_frameSpectrum);
    m_filterSpectrum = m_frameSpectrum;
    Transform::ToPower(m_filterSpectrum);
    m_model.Start(m_transform.Inverse(m_filterSpectrum).first(m_order + 1));
    if (m_model.Error() == 0.0) return false;
    while (m_model.Order() < m_order) m_model.RaiseOrder();
    if (!AllFinite(m_model.Filter())) return false;
    m_transform.Forward(m_model.Filter(), m_filterSpectrum);
    return true;
}

/// Zeros after the stream add nothing to the autocorrelation, so the model is that of the stream's
/// samples; and a repaired sample with `order` of them on either side has a prediction error that
/// only they make.
void FrameRepairer::FindDamage(const Detection& detection, std::size_t streamLength) {
    const std::span<const double> residual =
        m_transform.Convolve(m_frameSpectrum, m_filterSpectrum);
    const double limit =
        detection.threshold * std::sqrt(m_model.Error() / static_cast<double>(streamLength));
    const std::size_t repairableEnd = streamLength - m_order;
    m_damaged.clear();
    // A mark beyond the repairable part can still close a gap that begins inside it.
    for (std::size_t t = m_order, previous = 0; t < streamLength; ++t) {
        if (!(std::abs(residual[t]) > limit)) continue;
        const bool merges = previous != 0 && t - previous <= detection.mergeDistance;
        for (std::size_t i = merges ? previous + 1 : t; i <= t && i < repairableEnd; ++i)
            m_damaged.push_back(static_cast<int32_t>(i));
        previous = t;
    }
}

/// The prediction error is least where the frame, filtered by the autocorrelation of the model's
/// filter, is zero at every damaged sample.
void FrameRepairer::Interpolate() {
    m_known = m_x;
    for (const int32_t t : m_damaged) m_known[t] = 0.0;
    m_transform.Forward(m_known, m_frameSpectrum);
    Transform::ToPower(m_filterSpectrum);
    const std::span<const double> pull = m_transform.Convolve(m_frameSpectrum, m_filterSpectrum);
    m_solution.clear();
    for (const int32_t t : m_damaged) m_solution.push_back(-pull[t]);

    const std::span<const double> byLag = m_transform.Inverse(m_filterSpectrum).first(m_order + 1);
    if (!m_solver.Solve(m_damaged, byLag, m_solution) || !AllFinite(m_solution)) return;
    for (std::size_t i = 0; i < m_damaged.size(); ++i) m_x[m_damaged[i]] = m_solution[i];
}

}  // namespace sonavex::declick_ar
