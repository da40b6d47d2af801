#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace sonavex::nr {

/// The Kaiser-Bessel-derived window of 2 x `bands` points, with alpha = 7.
std::vector<float> KbdWindow(std::size_t bands);

/// A small orthonormal MDCT used as a bank of equal bands, by direct matrix product. Blocks are a
/// multiple of `bands` long. Their subband samples lie band after band in ascending frequency; an
/// `inverted` signal has its spectrum upside down. Analysis and synthesis together delay by
/// `bands` samples.
class MDCTKernel {
protected:
    MDCTKernel(std::size_t bands, bool inverted);

    /// The windowed cosine of a band, 2 x `bands` long.
    std::span<const float> Basis(std::size_t band) const {
        return std::span(m_bases).subspan(band * m_block.size(), m_block.size());
    }

    std::size_t m_bands;
    std::vector<float> m_block;  // carries its second half over to the next step

private:
    std::vector<float> m_bases;
};

class MDCTAnalysis : public MDCTKernel {
public:
    MDCTAnalysis(std::size_t bands, bool inverted) : MDCTKernel(bands, inverted) {}

    void Transform(std::span<const float> in, std::span<float> subbands);
};

class MDCTSynthesis : public MDCTKernel {
public:
    MDCTSynthesis(std::size_t bands, bool inverted) : MDCTKernel(bands, inverted) {}

    void Transform(std::span<const float> subbands, std::span<float> out);
};

}  // namespace sonavex::nr
