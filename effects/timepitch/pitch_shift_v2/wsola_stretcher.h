#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "effects/timepitch/pitch_shift_v2/overlap_adder.h"
#include "platform/numeric/correlation.h"

namespace sonavex {

/// Waveform-similarity overlap-add: changes the duration of one channel by cutting each frame,
/// within a tolerance, where it best continues the one before. The output begins where the input
/// does.
class CWsolaStretcher {
public:
    CWsolaStretcher(std::size_t windowLength, std::size_t synthesisHop, std::size_t tolerance,
                    float scale);

    /// Output length over input length; may change between blocks.
    void SetScale(float scale);
    void Process(std::span<const float> in, SampleQueue& out);
    void Reset();

private:
    std::size_t NextAdvance();
    std::size_t FindNextOffset(std::size_t advance);

    std::size_t m_windowLength;
    std::size_t m_synthesisHop;
    std::size_t m_tolerance;
    double m_analysisHop = 0.0;
    std::size_t m_requiredSamples = 0;

    SampleQueue m_input;       // begins one tolerance before the next frame's nominal place
    std::size_t m_offset = 0;  // of the next frame in it
    double m_position = 0.0;
    double m_consumed = 0.0;  // the position in whole samples

    numeric::CrossCorrelator m_correlator;
    std::vector<float> m_correlation;
    COverlapAdder m_adder;
};

}  // namespace sonavex
