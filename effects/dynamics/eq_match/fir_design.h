#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "dsp/fft/real_fft.h"

namespace sonavex::eqmatch {

struct Breakpoint {
    double frequency;  ///< 1 is half the sample rate.
    double gain;
};

/// Linear-phase FIR design by frequency sampling. It keeps its transform and window from one
/// design to the next.
class FirDesignState {
public:
    enum class Result {
        kDone = 0,
        kDoneWithHigherOrder = 1,  ///< An odd order has no gain at the top, so it was raised.
        kNotFromZeroToOne = 3,
        kNotAscending = 4,
        kStepTooNearAnEnd = 6,
    };

    /// Makes order + 1 taps whose response runs straight from breakpoint to breakpoint. A frequency
    /// that is given twice is a step, which is spread over 4 % of the band.
    Result Fir2(std::size_t order, std::span<const Breakpoint> response, std::vector<double>& taps);

private:
    void TransformToTaps(std::span<const double> gains, std::span<double> taps);

    std::optional<realfft::RealFft<double>> m_fft;
    std::vector<double> m_window;
};

}  // namespace sonavex::eqmatch
