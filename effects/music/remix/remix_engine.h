#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "effects/music/remix/analysis_record.h"
#include "effects/music/remix/chroma_analyzer.h"
#include "effects/music/remix/mono_resampler.h"
#include "effects/music/remix/remix_planner.h"
#include "sonavex/result.h"

namespace sonavex::remix {

/// A song's analysis for remixing: the input mixed to mono, resampled to 16 kHz and cut into
/// pitch-class frames; the repetitions found in them; and plans made from those.
///
/// Only the progress getters and AbortAnalysis may be called from another thread.
class CRemixEngine {
public:
    static constexpr uint32_t kAnalysisRateHz = 16000;

    /// Starts a new song at this rate, forgetting everything. `channels` is only stored.
    void Open(uint32_t rateHz, uint32_t channels);
    /// Forgets the song but keeps the rate.
    void Reset();
    /// Mixes `channels` planes of `frames` samples and analyses what can be. With `endOfInput`
    /// the resampler gives out what it holds, and then nothing until ResetResampler.
    void Feed(const float* const* planes, std::size_t channels, std::size_t frames,
              bool endOfInput);
    void ResetResampler();

    /// E_OUTOFMEMORY when the song is too long for the memory, with empty results.
    HRESULT RunAnalysis();
    void AbortAnalysis() { m_analyser->Abort(); }
    float GetAnalysisProgress() const { return m_analyser->GetProgress(); }
    float GetPlanProgress() const;

    /// The rate of the song, which after an import is the record's.
    uint32_t RateHz() const { return m_rateHz; }
    std::vector<RemixSegment> PlanRemix(int64_t targetSamples, int64_t toleranceSamples,
                                        uint32_t selector);

    /// 0 before any result exists.
    std::size_t GetAnalysisSize() const;
    /// Writes nothing before any result exists.
    void ExportAnalysis(void* record) const;
    /// Replaces the song by a stored analysis.
    void ImportAnalysis(const AnalysisRecord& analysis);

private:
    void Mix(const float* const* planes, std::size_t channels, std::size_t frames);
    void PublishResults();

    uint32_t m_rateHz = 0;
    uint32_t m_channels = 0;
    int64_t m_totalFrames = 0;
    std::vector<float> m_mono;
    std::vector<float> m_resampled;
    std::unique_ptr<CMonoResampler> m_resampler;  ///< None at the analysis rate.
    std::unique_ptr<CChromaAnalyzer> m_analyser;
    std::atomic<float> m_planProgress{0.0f};
    std::atomic<bool> m_hasPrimary{false};  ///< For the progress, which is read without a lock.
};

}  // namespace sonavex::remix
