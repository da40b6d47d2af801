#include "effects/restoration/declip/declip_lpc.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "dsp/scratch.h"
#include "platform/numeric/correlation.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::declip {
namespace {

constexpr double kHeavyClipping = 0.1;  // as a share of the frame
// Of a ceiling at full scale; an error power, so it goes with the square of the clip level. Past
// it a higher order would only model rounding noise.
constexpr float kNegligibleError = 0.01f;
constexpr float kDivergedSample = 10.0f;
constexpr float kSettledChangePerSample = 0.001f;

bool IsUnstable(std::span<const float> filter) {
    const float sum = std::accumulate(filter.begin(), filter.end(), 0.0f,
                                      [](float total, float tap) { return total + std::abs(tap); });
    return sum >= static_cast<float>(filter.size() - 1);
}

}  // namespace

CDeclipLpc::CDeclipLpc(std::size_t frameSize)
    : m_frameSize(frameSize),
      m_maxOrder(frameSize / 3),
      m_known(frameSize + 2 * m_maxOrder),
      m_transform(frameSize + m_maxOrder),
      m_filter(m_maxOrder + 1) {
    m_filter[0] = 1.0f;
}

void CDeclipLpc::Restore(std::span<float> frame, float threshold, float clipLevel) {
    if (!Classify(frame, threshold)) return;
    const float negligibleError = kNegligibleError * clipLevel * clipLevel;
    const std::size_t order = std::min(m_maxOrder, 3 * m_clipped.size() + 2);
    const float settled = kSettledChangePerSample * static_cast<float>(m_clipped.size());
    for (int pass = 0, budget = PassBudget(); pass < budget; ++pass) {
        const std::span<const float> filter = Lpc(order, negligibleError);
        if ((pass > 0 && IsUnstable(filter)) || !SolveForClipped(filter)) return;
        const float change = AdoptSolution();
        for (const int32_t i : m_clipped) frame[i] = m_estimate[i];
        if (pass > 0 && change <= settled) return;
    }
}

/// True when there is something to restore, and something to restore it from.
bool CDeclipLpc::Classify(std::span<const float> frame, float threshold) {
    m_clipped.clear();
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (std::abs(frame[i]) >= threshold) m_clipped.push_back(static_cast<int32_t>(i));
    }
    if (m_clipped.empty()) return false;
    m_observed.clear();
    for (const int32_t i : m_clipped) m_observed.push_back(frame[i]);
    m_estimate.assign(frame.begin(), frame.end());
    for (const int32_t i : m_clipped) m_estimate[i] = 0.0f;
    std::ranges::copy(m_estimate, &m_known[m_maxOrder]);
    return std::ranges::any_of(m_estimate, [](float sample) { return sample != 0.0f; });
}

int CDeclipLpc::PassBudget() const {
    const double share = static_cast<double>(m_clipped.size()) / static_cast<double>(m_frameSize);
    const double lightness = std::max(kHeavyClipping - share, 0.0) / kHeavyClipping;
    return static_cast<int>(m_minPasses + std::pow(lightness, 4) * (m_maxPasses - m_minPasses));
}

/// The prediction-error filter of the current estimate, or the previous filter when the recursion
/// runs away.
std::span<const float> CDeclipLpc::Lpc(std::size_t order, float negligibleError) {
    const std::span<float> filter = std::span(m_filter).first(order + 1);
    m_transform.Forward(m_estimate, m_spectrum);
    PaddedTransform<float>::ToPower(m_spectrum);
    m_recursion.Start(m_transform.Inverse(m_spectrum).first(order + 1));
    while (m_recursion.Order() < order) {
        if (std::abs(m_recursion.Error()) < negligibleError) break;
        m_recursion.RaiseOrder();
        const std::size_t reached = m_recursion.Order();
        if (reached % 2 == 0 && m_recursion.Filter()[reached / 2] > static_cast<float>(order))
            return filter;
    }
    std::ranges::copy(m_recursion.Filter(), filter.begin());
    return filter;
}

/// False when the solution diverges.
bool CDeclipLpc::SolveForClipped(std::span<const float> filter) {
    std::size_t reach = filter.size() - 1;
    while (filter[reach] == 0.0f) --reach;
    const std::span<float> kernel = Scratch(m_byLag, 2 * reach + 1);
    const std::span<float> byLag = kernel.subspan(reach);
    numeric::Autocorrelate(filter.first(reach + 1), byLag);
    std::reverse_copy(byLag.begin() + 1, byLag.end(), kernel.begin());

    m_solution.clear();
    for (const int32_t i : m_clipped)
        m_solution.push_back(
            -numeric::Dot(kernel, std::span(m_known).subspan(m_maxOrder + i - reach)));
    return m_solver.Solve(m_clipped, byLag, m_solution) &&
           std::ranges::all_of(m_solution,
                               [](float sample) { return std::abs(sample) < kDivergedSample; });
}

/// Takes each solved sample, but no quieter than it reads: clipping only ever lowered a sample, so
/// an estimate under the ceiling, or of the other sign, is held at the ceiling. Returns how far the
/// estimates moved in all.
float CDeclipLpc::AdoptSolution() {
    float change = 0.0f;
    for (std::size_t k = 0; k < m_clipped.size(); ++k) {
        const float observed = m_observed[k];
        const float solved = m_solution[k];
        const float value =
            observed > 0.0f ? std::max(solved, observed) : std::min(solved, observed);
        float& estimate = m_estimate[m_clipped[k]];
        change += std::abs(estimate - value);
        estimate = value;
    }
    return change;
}

}  // namespace sonavex::declip
