/*
 * Carries a song from its input blocks to a remix plan. Feed mixes each block to mono, resamples
 * it if needed and passes it to the analyser; RunAnalysis turns what has gathered there into
 * repeats, and PlanRemix hands those to a planner. Open creates the analyser that nearly all other
 * methods use, so it has to come first. Positions and lengths in plans count frames at the song's
 * own rate, not at the analysis rate.
 */
#include "effects/music/remix/remix_engine.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace sonavex::remix {
namespace {

// libsamplerate gives nothing for a block into less room than its filter's step, which tiny blocks
// would give.
constexpr std::size_t kLeastResampledRoom = 256;

}  // namespace

void CRemixEngine::Open(uint32_t rateHz, uint32_t channels) {
    m_rateHz = rateHz;
    m_channels = channels;
    m_resampler.reset();
    if (rateHz != kAnalysisRateHz) {
        m_resampler = std::make_unique<CMonoResampler>();
        // For 48000 Hz the ratio is 1/3, so three input samples make one analysis sample.
        m_resampler->SetRatio(static_cast<float>(kAnalysisRateHz) / static_cast<float>(rateHz));
    }
    m_analyser = std::make_unique<CChromaAnalyzer>(kAnalysisRateHz, rateHz);
    Reset();
}

void CRemixEngine::Reset() {
    if (m_resampler) m_resampler->Reset();
    m_analyser->Reset();
    m_totalFrames = 0;
    PublishResults();
}

void CRemixEngine::Feed(const float* const* planes, std::size_t channels, std::size_t frames,
                        bool endOfInput) {
    Mix(planes, channels, frames);
    m_totalFrames += static_cast<int64_t>(frames);
    const std::span<const float> mono = std::span(m_mono).first(frames);
    if (!m_resampler) {
        m_analyser->Feed(mono);
        return;
    }
    // This is room for one pass, not a limit on the output: 1024 frames at 48000 Hz ask for 341
    // samples, and 100 frames ask for 33 but get 256.
    const auto needed =
        static_cast<std::size_t>(m_resampler->GetRatio() * static_cast<float>(frames));
    if (m_resampled.size() < std::max(needed, kLeastResampledRoom))
        m_resampled.resize(std::max(needed, kLeastResampledRoom));
    // The first pass hands over the block and later ones pass nothing, collecting what did not fit
    // until the resampler gives no more.
    for (std::span<const float> in = mono;; in = {}) {
        const std::size_t made = m_resampler->Process(in, m_resampled, endOfInput);
        if (made == 0) break;
        m_analyser->Feed(std::span(m_resampled).first(made));
    }
}

/// The plain mean of the channels; a sample that is not finite counts as silence.
void CRemixEngine::Mix(const float* const* planes, std::size_t channels, std::size_t frames) {
    if (m_mono.size() < frames) m_mono.resize(frames);
    const auto count = static_cast<float>(channels);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (std::size_t c = 0; c < channels; ++c) {
            const float sample = planes[c][i];
            // A single NaN would otherwise spread through the resampler's filter into the samples
            // around it.
            sum += std::isfinite(sample) ? sample : 0.0f;
        }
        m_mono[i] = sum / count;
    }
}

void CRemixEngine::ResetResampler() {
    if (m_resampler) m_resampler->Reset();
}

HRESULT CRemixEngine::RunAnalysis() {
    HRESULT result = S_OK;
    try {
        m_analyser->AnalyzeStructure();
    } catch (const std::bad_alloc&) {
        m_analyser->GiveUp();
        result = E_OUTOFMEMORY;
    }
    // Published after failure as well, so that the progress getter does not go by the results of
    // an earlier run.
    PublishResults();
    return result;
}

// Without primary repeats the planner returns before it stores any progress, so this reports 1
// rather than leaving a poller with an old value.
float CRemixEngine::GetPlanProgress() const {
    return m_hasPrimary.load(std::memory_order_relaxed)
               ? m_planProgress.load(std::memory_order_relaxed)
               : 1.0f;
}

std::vector<RemixSegment> CRemixEngine::PlanRemix(int64_t targetSamples, int64_t toleranceSamples,
                                                  uint32_t selector) {
    const auto& results = m_analyser->Results();
    if (!results) return {};
    // The planner's shortest comfortable segment in the song's frames, 22050 at 44100 Hz.
    const auto halfSecond = static_cast<int64_t>(static_cast<double>(m_rateHz) * 0.5);
    const RemixPlanner planner(*results, m_totalFrames, halfSecond);
    return planner.Plan({targetSamples, toleranceSamples, selector}, m_planProgress);
}

std::size_t CRemixEngine::GetAnalysisSize() const {
    const auto& results = m_analyser->Results();
    return results ? AnalysisRoom(*results) : 0;
}

void CRemixEngine::ExportAnalysis(void* record) const {
    const auto& results = m_analyser->Results();
    if (results) WriteAnalysis({m_rateHz, m_channels, m_totalFrames, *results}, record);
}

void CRemixEngine::ImportAnalysis(const AnalysisRecord& analysis) {
    // Open has to precede the assignments, because it makes a new analyser and sets the frame
    // total to 0.
    Open(analysis.rateHz, analysis.channels);
    m_analyser->Results() = analysis.repeats;
    m_totalFrames = analysis.totalFrames;
    PublishResults();
}

// Mirrors into an atomic whether primary repeats exist, so it must follow every change of the
// results; the results themselves cannot be read without the lock.
void CRemixEngine::PublishResults() {
    const auto& results = m_analyser->Results();
    m_hasPrimary.store(results && !results->primary.empty(), std::memory_order_relaxed);
}

}  // namespace sonavex::remix
