#pragma once

#include <memory>
#include <vector>

#include "effects/dynamics/eq_match/convolution_processor.h"
#include "effects/dynamics/eq_match/fir_design.h"
#include "effects/dynamics/eq_match/match_curve.h"

namespace sonavex::eqmatch {

/// One channel's equaliser: a linear-phase filter of 2049 taps that follows a gain curve.
class MatchFilter {
public:
    enum class DesignResult {
        kDone = 0,
        kRepeatedFrequency = 1,
        kFrequencyOutOfRange = 2,
        kInvalidGain = 3,  ///< Negative or not finite.
        kNoPoints = 4,
        kDesignFailed = 6,
    };

    /// The points may come in any order. An end of the band that has none gets a gain of 1. A
    /// failure keeps the previous kernel.
    DesignResult Design(std::vector<CurvePoint> curve);

    /// As IConvolutionProcessor::Process.
    std::optional<std::size_t> Process(StreamInput in, std::span<float> out) {
        return m_processor->Process(in, out);
    }
    void Reset() { m_processor->Reset(); }

private:
    FirDesignState m_design;
    std::unique_ptr<IConvolutionProcessor> m_processor = CreateConvolutionProcessor();
};

}  // namespace sonavex::eqmatch
