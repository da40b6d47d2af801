/*
 * Estimates a noise power for each frame and bin from the pauses in a block. Update first rates
 * how far the noise moves; if it moves at all, Follow makes two passes, forward for the pauses up
 * to a frame and backward for those after it. The sums start afresh in each block, but the noise
 * is rewritten only when the movement is above 0 and otherwise keeps older values, so callers must
 * heed Movement().
 */
#include "siblings/inference/pause_noise.h"

#include <algorithm>
#include <cmath>

#include "siblings/inference/statistics.h"

namespace sonavex::models {

PauseNoise::PauseNoise(std::size_t bins, const PauseConstants& constants)
    : m_steadyShare(constants.steadyShare),
      m_movingShare(constants.movingShare),
      m_memoryFrames(constants.memoryFrames),
      m_bins(bins),
      m_before(kFrames * bins),
      m_weightsBefore(kFrames),
      m_after(bins),
      m_noise(kFrames * bins) {}

void PauseNoise::Update(std::span<const float> block, const SpeechPauses& pauses,
                        std::span<const float> quietNoise) {
    m_movement = FindMovement(block, pauses, quietNoise);
    if (m_movement > 0.0f) Follow(block, pauses, quietNoise);
}

std::span<const float> PauseNoise::Noise(std::size_t frame) const {
    return Row(m_noise, frame, m_bins);
}

float PauseNoise::FindMovement(std::span<const float> block, const SpeechPauses& pauses,
                               std::span<const float> quietNoise) const {
    // The power of steady noise in a bin is exponentially distributed: it exceeds 6 times its mean
    // in e^-6, a quarter of a percent, of the pauses.
    constexpr float kSteadyHighest = 6.0f;
    // Above the deepest bass, up to a quarter of the rate.
    constexpr std::size_t kFirstBin = 2, kEndBin = 320;
    std::size_t above = 0, all = 0;
    for (std::size_t f = 0; f < kFrames; ++f) {
        if (!pauses.IsPause(f)) continue;
        const std::span<const float> power = Row(block, f, m_bins);
        for (std::size_t k = kFirstBin; k < kEndBin; ++k)
            above += power[k] > kSteadyHighest * quietNoise[k] ? 1 : 0;
        all += kEndBin - kFirstBin;
    }
    const float share = all > 0 ? static_cast<float>(above) / static_cast<float>(all) : 0.0f;
    // With limits of 0.05 and 0.15, a share of 0.08 gives 0.3, and a block without pauses gives 0.
    // The moving share must be above the steady one.
    return std::clamp((share - m_steadyShare) / (m_movingShare - m_steadyShare), 0.0f, 1.0f);
}

void PauseNoise::Follow(std::span<const float> block, const SpeechPauses& pauses,
                        std::span<const float> quietNoise) {
    const float decay = std::exp(-1.0f / m_memoryFrames);
    constexpr float kLeastWeight = 0.5f;  // half a pause near by is enough to read the noise from
    const auto addPause = [&](std::size_t f, std::span<float> sum) {
        const std::span<const float> power = Row(block, f, m_bins);
        for (std::size_t k = 0; k < m_bins; ++k) sum[k] += power[k];
    };

    float weight = 0.0f;
    for (std::size_t f = 0; f < kFrames; ++f) {
        const std::span<float> before = Row(m_before, f, m_bins);
        if (f == 0) {
            // The buffer still holds the block followed last, so its first row is cleared.
            std::ranges::fill(before, 0.0f);
        } else {
            const std::span<const float> last = Row(m_before, f - 1, m_bins);
            for (std::size_t k = 0; k < m_bins; ++k) before[k] = decay * last[k];
        }
        // The weight fades in step with the row of sums, so that dividing one by the other gives a
        // mean.
        weight *= decay;
        if (pauses.IsPause(f)) {
            addPause(f, before);
            weight += 1.0f;
        }
        m_weightsBefore[f] = weight;
    }

    // The pauses after each frame join those up to it, which hold the frame itself.
    std::ranges::fill(m_after, 0.0f);
    float weightAfter = 0.0f;
    for (std::size_t f = kFrames; f-- > 0;) {
        const std::span<const float> before = Row(m_before, f, m_bins);
        const std::span<float> noise = Row(m_noise, f, m_bins);
        const float total = m_weightsBefore[f] + weightAfter;
        // With a memory of 25 frames, a lone pause before the frame suffices up to 17 frames back,
        // where it weighs about 0.51; at 18 it weighs 0.49 and the quiet-moment noise is taken.
        if (total >= kLeastWeight) {
            // If the only pauses are this frame, of power 4, and one 25 frames back, of power 8,
            // the result is (4 + 0.368 * 8) / 1.368, about 5.1.
            for (std::size_t k = 0; k < m_bins; ++k) noise[k] = (before[k] + m_after[k]) / total;
        } else {
            std::ranges::copy(quietNoise, noise.begin());
        }
        for (float& value : m_after) value *= decay;
        weightAfter *= decay;
        // This pause joins only after the frame's noise is written: `m_before` holds it already,
        // and it would count twice.
        if (pauses.IsPause(f)) {
            addPause(f, m_after);
            weightAfter += 1.0f;
        }
    }
}

}  // namespace sonavex::models
