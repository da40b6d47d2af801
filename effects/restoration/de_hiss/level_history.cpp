/*
 * Turns each frame into logarithmic bin levels and keeps their total over the last seven frames in
 * m_sum, which both queries read. Add windows, transforms and normalises a frame, then swaps its
 * levels into a ring, so that the total follows by one addition and one subtraction per bin.
 */
#include "effects/restoration/de_hiss/level_history.h"

#include <algorithm>

#include "platform/numeric/vector_math.h"
#include "platform/numeric/windows.h"

namespace sonavex::dehiss {
namespace {

constexpr float kLeastMagnitude = 1e-16f;  // a level of -160
constexpr float kEmptyLevel = -60.0f;
constexpr std::size_t kSearchBins = 40;
constexpr float kSmoothnessLimit = 93.0f;

}  // namespace

LevelHistory::LevelHistory(std::size_t frameLength)
    : m_window(numeric::HannWindow(frameLength)),
      m_reference(static_cast<float>(numeric::Sum(m_window))),
      m_transform(frameLength),
      m_windowed(frameLength),
      m_spectrum(frameLength + 2),
      m_newest(frameLength / 2),
      m_sum(frameLength / 2) {
    m_levels.fill(m_newest);
}

void LevelHistory::Add(std::span<const float> frame) {
    numeric::Multiply(frame, m_window, m_windowed);
    m_transform.Forward(m_windowed, m_spectrum);
    numeric::Magnitude(m_spectrum, m_newest);
    const float reference = m_reference;
    for (float& magnitude : m_newest) magnitude = std::max(magnitude / reference, kLeastMagnitude);
    numeric::Log10(m_newest, m_newest);
    numeric::Scale(m_newest, 10.0f, m_newest);

    // Once the ring is full, this slot holds the levels from seven frames ago. Until then nothing
    // is subtracted, which is why Reset can leave old levels in the ring. The swap gives the
    // outgoing buffer back for the next frame to overwrite.
    std::vector<float>& oldest = m_levels[m_frames % m_levels.size()];
    numeric::Add(m_sum, m_newest, m_sum);
    if (m_frames++ >= m_levels.size()) numeric::Subtract(m_sum, oldest, m_sum);
    oldest.swap(m_newest);
}

void LevelHistory::Reset() {
    std::ranges::fill(m_sum, 0.0f);
    m_frames = 0;
}

std::size_t LevelHistory::TopBin() const {
    const auto frames = static_cast<float>(std::min<uint64_t>(m_frames, m_levels.size()));
    // Seven frames give a limit of 7 * -60 * 40 = -16800 for the sum over the window.
    const double empty = frames * kEmptyLevel * kSearchBins;
    std::size_t lowest = m_sum.size() - kSearchBins;
    double sum = numeric::Sum(std::span(m_sum).last(kSearchBins));
    for (; lowest > 1 && sum <= empty; --lowest)
        sum += double{m_sum[lowest - 1]} - m_sum[lowest - 1 + kSearchBins];
    return lowest + kSearchBins / 2 - 1;
}

bool LevelHistory::IsSmooth(std::size_t lowBin, std::size_t highBin) const {
    float roughness = 0.0f;
    // These are differences of totals, not of single levels, so the limit depends on the ring's
    // length. Equal bounds give 0 and count as smooth.
    for (std::size_t k = lowBin; k < highBin; ++k)
        roughness += (m_sum[k + 1] - m_sum[k]) * (m_sum[k + 1] - m_sum[k]);
    return roughness / static_cast<float>(highBin - lowBin + 1) < kSmoothnessLimit;
}

}  // namespace sonavex::dehiss
