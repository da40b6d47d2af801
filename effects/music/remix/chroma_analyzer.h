#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "effects/music/remix/analysis_control.h"
#include "effects/music/remix/chroma_frame.h"
#include "effects/music/remix/repeat_record.h"

namespace sonavex::remix {

/// The pitch-class frames of a mono song at the analysis rate, one every 80 ms over 256 ms, and
/// the repetitions that a structure analysis finds in them.
///
/// Only Progress and Abort may be called from another thread, and only while AnalyzeStructure
/// runs or not at all.
class CChromaAnalyzer {
public:
    /// The input rate only converts frame counts into input samples.
    CChromaAnalyzer(uint32_t analysisRateHz, uint32_t inputRateHz);

    /// Appends samples at the analysis rate and makes every frame that is complete.
    void Feed(std::span<const float> samples);
    /// Forgets the frames, the samples held and the results; progress 0, abort cleared.
    void Reset();

    /// Finds the repetitions in all frames made so far; may take long. It always ends with the
    /// results present and progress 1. An abort ends it early with what was found.
    void AnalyzeStructure();
    float GetProgress() const { return m_control.Progress(); }
    /// Stops the running analysis, or else the next one at its first check.
    void Abort() { m_control.RequestAbort(); }

    /// Present after an analysis or CreateResults.
    void CreateResults() { m_results.emplace(); }
    void ClearResults() { m_results.reset(); }
    const std::optional<RepeatLists>& Results() const { return m_results; }
    std::optional<RepeatLists>& Results() { return m_results; }
    /// After an allocation failed in the analysis: empty results, done.
    void GiveUp();

    std::span<const ChromaFrame> Frames() const { return m_frames; }

private:
    ChromaFrameMaker m_maker;
    uint32_t m_analysisRateHz;
    uint32_t m_inputRateHz;
    std::vector<float> m_pending;  ///< Fewer than one frame's worth, once Feed returns.
    std::vector<ChromaFrame> m_frames;
    std::optional<RepeatLists> m_results;
    AnalysisControl m_control;
};

}  // namespace sonavex::remix
