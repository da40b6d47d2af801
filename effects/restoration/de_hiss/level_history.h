#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/numeric/real_transform.h"

namespace sonavex::dehiss {

/// The levels of each bin summed over the last seven frames, which tell how far up the material
/// reaches and how even its spectrum is. A level is 10 log10 of a magnitude, so half its decibels.
class LevelHistory {
public:
    explicit LevelHistory(std::size_t frameLength);

    void Add(std::span<const float> frame);
    void Reset();

    /// Since the last Reset.
    uint64_t Frames() const { return m_frames; }
    /// The middle of the highest 40 bins that carry signal. There must be at least that many.
    std::size_t TopBin() const;
    /// Whether neighbouring bins differ no more than those of noise do.
    bool IsSmooth(std::size_t lowBin, std::size_t highBin) const;

private:
    std::vector<float> m_window;
    float m_reference;  // the magnitude of a full-scale constant
    numeric::RealTransform<float> m_transform;
    std::vector<float> m_windowed;
    std::vector<float> m_spectrum;
    std::vector<float> m_newest;

    std::array<std::vector<float>, 7> m_levels;
    std::vector<float> m_sum;
    uint64_t m_frames = 0;
};

}  // namespace sonavex::dehiss
