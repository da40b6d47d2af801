/*
 * Cuts incoming samples into overlapping frames, turns each into a chroma frame, and runs the
 * structure analysis over all of them on request.
 */
#include "effects/music/remix/chroma_analyzer.h"

#include "effects/music/remix/structure_analysis.h"

namespace sonavex::remix {

CChromaAnalyzer::CChromaAnalyzer(uint32_t analysisRateHz, uint32_t inputRateHz)
    : m_maker(analysisRateHz), m_analysisRateHz(analysisRateHz), m_inputRateHz(inputRateHz) {}

void CChromaAnalyzer::Feed(std::span<const float> samples) {
    m_pending.insert(m_pending.end(), samples.begin(), samples.end());
    std::size_t next = 0;
    // A hop is shorter than a frame, so next cannot pass the end and the unsigned difference
    // cannot wrap.
    for (; m_pending.size() - next >= kFrameSamples; next += kHopSamples)
        m_frames.push_back(m_maker.Process(std::span(m_pending).subspan(next, kFrameSamples)));
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(next));
}

void CChromaAnalyzer::Reset() {
    m_pending.clear();
    m_frames.clear();
    m_results.reset();
    m_control.SetProgress(0.0f);
    // An abort request outlasts the analysis it stopped; without this it would also stop the next
    // one.
    m_control.ClearAbort();
}

void CChromaAnalyzer::AnalyzeStructure() {
    m_results.emplace();
    StructureAnalysis analysis(m_frames, m_control);
    // At an input rate 1.5 times the analysis rate, a hop of 1000 becomes 1500 input samples;
    // fractions are cut off below.
    const float hopInputSamples = static_cast<float>(m_inputRateHz) /
                                  static_cast<float>(m_analysisRateHz) *
                                  static_cast<float>(kHopSamples);
    *m_results = analysis.Run(static_cast<int64_t>(hopInputSamples));
}

void CChromaAnalyzer::GiveUp() {
    m_results.emplace();
    m_control.SetProgress(1.0f);
}

}  // namespace sonavex::remix
