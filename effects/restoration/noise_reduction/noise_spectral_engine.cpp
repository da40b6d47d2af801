/*
 * Analyses each incoming frame into a ring of about a second of records, looks there for one of
 * plain noise and turns it into the working profile. ProcessFrame writes the newest record first,
 * then chooses between two searches by whether the ring has begun to overwrite itself, and hands a
 * hit to Adopt. Slots are derived from m_frames, so it has to advance before anything else. Quiet
 * frames also feed the learner, whose profile, once in use, hides the working one.
 */
#include "effects/restoration/noise_reduction/noise_spectral_engine.h"

#include <algorithm>

namespace sonavex::nr {
namespace {

constexpr float kAudibleLevel = 10.0f;
constexpr float kNoisePeriodicity = 0.3f;
constexpr double kQuietShare = 0.18;  // of the last second, for it to have had a pause
constexpr uint64_t kSeedFrame = 4;
constexpr uint64_t kFirstSearchedFrame = 6;

std::size_t FramesPerSecond(uint32_t sampleRate) {
    // Adding half a hop rounds to the nearest count: a rate of 10.5 hops gives 11, not 10.
    return (sampleRate + kHop / 2) / kHop;
}

bool IsRumble(const FrameRecord& frame, float leastRange) {
    return frame.periodicity <= 0.25f && frame.peaks < 15 && frame.peakBin < 20 &&
           frame.range > leastRange && frame.centroid < 9;
}

bool IsHiss(const FrameRecord& frame, float mostRange) {
    return frame.periodicity < kNoisePeriodicity && frame.range < mostRange &&
           frame.centroid >= 17 && frame.level > kAudibleLevel;
}

/// Replaces the lowest hundred bins by a hundred from the middle.
template <typename Bins>
Bins WithoutRumble(Bins bins) {
    // Bins 150 to 249 land on 0 to 99, so there must be at least 250. The argument is a copy, and
    // the caller's bins stay as they were.
    std::copy_n(bins.begin() + 150, 100, bins.begin());
    return bins;
}

Relief CountingPeakTest(const FrameRecord& frame) {
    return MeasureRelief(frame.logMagnitude, 3, 298);
}

}  // namespace

// m_history has to be declared before m_examinedAge and m_learner, as both take their values from
// its size. The learner thus spaces its frames by one whole history.
CNoiseSpectralEngine::CNoiseSpectralEngine(uint32_t sampleRate)
    : m_analyser(sampleRate),
      m_history(FramesPerSecond(sampleRate)),
      // The whole hops in one frame's time, by the rounded frame rate, less one: 1, or 0 at 44.1
      // kHz.
      m_examinedAge(kFrameLength * m_history.size() / sampleRate - 1),
      m_learner(m_history.size()) {}

void CNoiseSpectralEngine::ProcessFrame(std::span<const float> frame) {
    ++m_frames;
    FrameRecord& newest = m_history[SlotOf(0)];
    m_analyser.Analyse(frame, newest);
    m_levelSum += newest.level;

    // Slots 1 and 2 and the newest, slot 3, now hold frames two to four; the first frame is left
    // out. No search runs before the sixth frame, so no candidate is lost here.
    if (m_frames == kSeedFrame) {
        for (std::size_t k = 0; k < kHop; ++k) {
            m_working[k] =
                (m_history[1].magnitude[k] + m_history[2].magnitude[k] + newest.magnitude[k]) / 3;
        }
    }
    // The oldest level leaves the sum after the search, which needs the full second, and before
    // the next frame overwrites that very slot.
    const bool isSteady = m_frames > m_history.size();
    if (const Candidate found = isSteady ? SearchSteadyState() : SearchFirstSecond()) Adopt(*found);
    // Starting only now leaves the stream's first level in the sum for good.
    if (isSteady) m_levelSum -= m_history[SlotOf(m_history.size() - 1)].level;
}

CNoiseSpectralEngine::Candidate CNoiseSpectralEngine::SearchFirstSecond() const {
    if (m_frames < kFirstSearchedFrame) return std::nullopt;
    // Slot and frame number still go together, as the ring has not wrapped: at frame 6 this is
    // slot 3, the fourth frame.
    const FrameRecord& middle = m_history[m_frames / 2];
    if (IsRumble(middle, 6.0f)) return WithoutRumble(middle.magnitude);
    if (IsHiss(middle, 3.0f)) return middle.magnitude;
    return std::nullopt;
}

CNoiseSpectralEngine::Candidate CNoiseSpectralEngine::SearchSteadyState() {
    m_learner.CountFrame();
    if (const FrameRecord* quiet = FindQuietFrame()) {
        // Offered before the peak test, so the learner also gets quiet frames that the test turns
        // down.
        m_learner.Offer(quiet->magnitude);
        const Relief relief = CountingPeakTest(*quiet);
        if (relief.prominentPeaks < 20 && relief.range < 7.5f) return quiet->magnitude;
    }
    if (m_learner.InUse()) return std::nullopt;

    FrameRecord& examined = m_history[SlotOf(m_examinedAge)];
    if (IsRumble(examined, 7.0f)) {
        // The record stays this way, should it turn out to be the quietest one later.
        examined.logMagnitude = WithoutRumble(examined.logMagnitude);
        // The stored range is not recomputed and still describes the untouched spectrum. A range
        // of 8 whose rest measures 4 passes; a rest of 5 is too uneven.
        const float restRange = CountingPeakTest(examined).range;
        if (examined.range - restRange > 2.5f && restRange < 4.5f)
            return WithoutRumble(examined.magnitude);
    }
    if (IsHiss(examined, 3.5f)) return examined.magnitude;
    return std::nullopt;
}

/// The softest audible frame of the last second's pauses. Where those are all digital silence, the
/// history's first slot stands in.
const FrameRecord* CNoiseSpectralEngine::FindQuietFrame() const {
    const auto frames = static_cast<double>(m_history.size());
    const auto quietLevel = static_cast<float>(0.5 * (m_levelSum / frames));
    const FrameRecord* softest = nullptr;
    double quietFrames = 0.0;
    // Runs from the oldest record to the newest, so of equally soft frames the oldest is kept.
    std::size_t slot = SlotOf(m_history.size() - 1);
    for (std::size_t i = 0; i < m_history.size(); ++i) {
        const FrameRecord& frame = m_history[slot];
        if (++slot == m_history.size()) slot = 0;
        // Inaudible frames count towards the share of pauses, but cannot become the softest one
        // below.
        if (!(frame.level < quietLevel && frame.periodicity < kNoisePeriodicity)) continue;
        ++quietFrames;
        if (frame.level > kAudibleLevel && (!softest || frame.level < softest->level))
            softest = &frame;
    }
    if (!softest) softest = m_history.data();
    return quietFrames / frames >= kQuietShare && softest->level > kAudibleLevel ? softest
                                                                                 : nullptr;
}

void CNoiseSpectralEngine::Adopt(const Spectrum& candidate) {
    m_candidates[m_candidateSlot] = candidate;
    // The slot does not advance here, so the next candidate overwrites this one, even if averaging
    // has been switched on by then.
    if (!m_averaging) {
        m_working = candidate;
        return;
    }
    m_candidateSlot = (m_candidateSlot + 1) % m_candidates.size();
    // Turns true when the slot wraps to 0 after the fourth candidate, and stays so. Until then the
    // working profile keeps what it had, such as the seed.
    m_candidatesFull |= m_candidateSlot == 0;
    if (!m_candidatesFull) return;
    const auto& [a, b, c, d] = m_candidates;
    for (std::size_t k = 0; k < kHop; ++k) m_working[k] = 0.25f * (a[k] + b[k] + c[k] + d[k]);
}

}  // namespace sonavex::nr
