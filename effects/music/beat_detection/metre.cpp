/*
 * Builds the metrical levels from the best agent's beats and answers queries for a period of
 * interest. FromAgent turns the agent's history into the first level and derives the higher ones
 * as indices into it, so the first level must stay unchanged while they are in use. A query
 * chooses one level by the ratio of interest to beat period. BeatCount gives that level's full
 * size, whereas BeatTimes also drops weak, onsetless and crowded beats, so its output never
 * exceeds that count.
 */
#include "effects/music/beat_detection/metre.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "effects/music/beat_detection/otsu_threshold.h"

namespace sonavex::beats {
namespace {

constexpr std::size_t kThresholdSpan = 8;

std::vector<Beat> BeatsOf(const BeatHistory& history, std::span<const Onset> onsets) {
    const std::vector<BeatHistory::Entry> entries = history.Entries();
    std::vector<Beat> beats(entries.size());
    std::ranges::transform(entries, beats.begin(), [&](BeatHistory::Entry entry) {
        // A negative entry is a time with its sign turned: -1500 is a beat at 1500 ms without an
        // onset. Entries from 0 up are indices into the onsets.
        if (entry < 0) return Beat{-entry, Beat::kNoOnset};
        const Onset& onset = onsets[static_cast<std::size_t>(entry)];
        return Beat{onset.timeMs, onset.salience};
    });
    return beats;
}

/// The strongest beat with an onset in [first, last), or `first` when none has one.
int64_t Strongest(std::span<const Beat> beats, std::size_t first, std::size_t last) {
    std::optional<std::size_t> best;
    for (std::size_t i = first; i < last; ++i) {
        if (beats[i].salience == Beat::kNoOnset) continue;
        // The strict comparison keeps the earliest of equally strong beats.
        if (!best || beats[i].salience > beats[*best].salience) best = i;
    }
    return static_cast<int64_t>(best.value_or(first));
}

/// Level k picks from the first k - 1 beats, and then from each group of k that begins k after
/// the last pick, as long as such a group fits.
std::vector<int64_t> PickEvery(std::span<const Beat> beats, std::size_t k) {
    std::vector<int64_t> picks;
    if (beats.empty()) return picks;
    auto previous = static_cast<std::size_t>(Strongest(beats, 0, std::min(k - 1, beats.size())));
    picks.push_back(static_cast<int64_t>(previous));
    // For k = 4 and a last pick of 1, the next group is beats 5 to 8 and needs at least 9 beats in
    // all. Neighbouring picks thus lie k to 2k - 1 beats apart, and a shorter group at the end
    // gives none.
    while (previous + 2 * k - 1 < beats.size()) {
        previous = static_cast<std::size_t>(Strongest(beats, previous + k, previous + 2 * k));
        picks.push_back(static_cast<int64_t>(previous));
    }
    return picks;
}

/// Whether `later` lies at least `gapMs` after `earlier`, for any values.
bool AtLeastApart(int64_t later, int64_t earlier, int64_t gapMs) {
    // The difference of two 64-bit times may not fit in 64 bits, so it is taken in 128.
    return static_cast<__int128>(later) - earlier >= gapMs;
}

}  // namespace

Metre Metre::FromAgent(const BeatAgent& agent, std::span<const Onset> onsets,
                       std::size_t levelCount) {
    Metre metre;
    metre.periodMs = agent.IntervalMs();
    MetricLevel& first = metre.levels.emplace_back();
    first.beats = BeatsOf(agent.History(), onsets);
    for (std::size_t k = 2; k <= levelCount; ++k) {
        // The first level is looked up again on each round, because push_back may move the levels
        // and leave `first` dangling.
        metre.levels.push_back(
            {MetricLevel::Kind::kPicks, {}, PickEvery(metre.levels.front().beats, k)});
    }
    return metre;
}

/// Level n = ceil(period of interest / beat period), within the levels held.
const MetricLevel* Metre::LevelFor(int64_t interestMs) const {
    if (levels.empty() || periodMs == 0) return nullptr;
    const double n = std::ceil(static_cast<double>(interestMs) / static_cast<double>(periodMs));
    // An interest of 1300 ms over a period of 500 ms gives 2.6, so level 3. Zero or less gives
    // level 1, and a large interest the last level held. Clamping before the cast keeps the index
    // in range.
    const double level = std::clamp(n, 1.0, static_cast<double>(levels.size()));
    return &levels[static_cast<std::size_t>(level) - 1];
}

uint64_t Metre::BeatCount(int64_t interestMs) const {
    const MetricLevel* level = LevelFor(interestMs);
    return level ? level->Count() : 0;
}

bool Metre::BeatTimes(int64_t interestMs, int64_t* times, uint32_t& count) const {
    const MetricLevel* level = LevelFor(interestMs);
    if (!level || !times) return false;
    const std::vector<Beat>& firstBeats = levels.front().beats;
    const bool picks = level->kind == MetricLevel::Kind::kPicks;
    // Picks are indices into the first level, so their thresholds must come from there too.
    const std::vector<double> thresholds = LevelThresholds(picks ? firstBeats : level->beats);

    count = 0;
    const auto take = [&](const Beat& beat, double threshold, int64_t timeMs) {
        if (beat.salience == Beat::kNoOnset || beat.salience < threshold) return;
        // Measured from the last time written, not the last beat seen: for 1000 ms, beats at 0,
        // 600 and 1200 ms give 0 and 1200.
        if (count > 0 && !AtLeastApart(timeMs, times[count - 1], interestMs)) return;
        times[count++] = timeMs;
    };
    if (!picks) {
        for (std::size_t i = 0; i < level->beats.size(); ++i)
            take(level->beats[i], thresholds[i], level->beats[i].timeMs);
        return true;
    }
    // A pick is reported at the time of the beat before it.
    for (const int64_t pick : level->picks) {
        const auto i = static_cast<std::size_t>(pick);
        // The pick's own salience decides, and only the time comes from its predecessor; beat 0
        // has none and keeps its own time.
        take(firstBeats[i], thresholds[i], firstBeats[i == 0 ? 0 : i - 1].timeMs);
    }
    return true;
}

std::vector<double> LevelThresholds(std::span<const Beat> beats) {
    std::vector<double> thresholds(beats.size(), 0.0);
    if (beats.size() < kThresholdSpan) return thresholds;
    std::vector<double> all(kThresholdSpan);
    std::vector<double> weaker;
    for (std::size_t i = kThresholdSpan - 1; i < beats.size(); ++i) {
        const auto window = beats.subspan(i + 1 - kThresholdSpan, kThresholdSpan);
        std::ranges::transform(window, all.begin(), &Beat::salience);
        // Saliences 1, 1, 2, 2, 9, 9, 9, 9 give 9 here; the weaker 1, 1, 2, 2 then give a
        // threshold of 2, so only the 1s fail. Eight equal values leave none weaker, and the
        // threshold is 0.
        const double overall = OtsuThreshold(all);
        weaker.clear();
        for (const Beat& beat : window) {
            if (beat.salience != Beat::kNoOnset && beat.salience < overall)
                weaker.push_back(beat.salience);
        }
        thresholds[i] = OtsuThreshold(weaker);
    }
    // The first seven beats have no full window and share the threshold of the eighth.
    std::fill_n(thresholds.begin(), kThresholdSpan - 1, thresholds[kThresholdSpan - 1]);
    return thresholds;
}

}  // namespace sonavex::beats
