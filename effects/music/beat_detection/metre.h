#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "effects/music/beat_detection/beat_agent.h"

namespace sonavex::beats {

/// One beat of the tracked level. A beat that the tracker passed without an onset has the
/// salience kNoOnset.
struct Beat {
    static constexpr float kNoOnset = -1.0f;

    int64_t timeMs;
    float salience;
};

/// The first level holds every beat (kind kBeats); each higher one picks some of them by their
/// index in the first (kind kPicks): the strongest of each group of k beats for level k.
struct MetricLevel {
    enum class Kind : uint32_t { kBeats = 0, kPicks = 1 };

    Kind kind = Kind::kBeats;
    std::vector<Beat> beats;     ///< Of a kBeats level.
    std::vector<int64_t> picks;  ///< Of a kPicks level; each a valid index into the first level.

    std::size_t Count() const { return kind == Kind::kBeats ? beats.size() : picks.size(); }
};

/// The beat period and the metrical levels built on it, and the beats that they give for a
/// period of interest. An empty metre has period 0 and no levels.
struct Metre {
    /// `levelCount` levels from the beats of the best agent; `onsets` are those it indexes.
    static Metre FromAgent(const BeatAgent& agent, std::span<const Onset> onsets,
                           std::size_t levelCount);

    /// The number of beats of the level for the period of interest; 0 when there is none.
    uint64_t BeatCount(int64_t interestMs) const;
    /// The beats of that level whose salience passes the local threshold, at least `interestMs`
    /// apart, into `times`; false with nothing written when there is no level or no `times`.
    bool BeatTimes(int64_t interestMs, int64_t* times, uint32_t& count) const;

    int64_t periodMs = 0;
    std::vector<MetricLevel> levels;

private:
    const MetricLevel* LevelFor(int64_t interestMs) const;
};

/// For each beat, a threshold from the saliences of the eight beats that end with it: the Otsu
/// threshold of those that lie below the Otsu threshold of all eight. Beats without onsets take
/// part only in the first. With fewer than eight beats all thresholds are 0.
std::vector<double> LevelThresholds(std::span<const Beat> beats);

}  // namespace sonavex::beats
