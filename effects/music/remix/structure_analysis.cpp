/*
 * Turns chroma frames into lists of repeated stretches. Run compares the frames with each other in
 * a triangular lag matrix, reduces that to one value per lag, and keeps the lags that peak. The
 * peaks are split into two tiers, moved to the raw maximum nearby, and followed through time to
 * give the records. The matrix must be built before any other step, and the strong tier goes
 * before the weak one because both share the table of used lags. An abort before the peaks are
 * sought gives empty lists; a later one keeps what was found.
 */
#include "effects/music/remix/structure_analysis.h"

#include <algorithm>
#include <cmath>

#include "effects/music/remix/peak_persistence.h"
#include "effects/music/remix/series_stats.h"

namespace sonavex::remix {
namespace {

constexpr std::size_t kBoxHalf = 30;  // the neighbourhood is 61 rows by 61 lags
constexpr std::size_t kProfileSmoothing = 5;
constexpr float kPeakPersistence = 0.0005f;
constexpr int32_t kLeastRowsOfAPeak = 100;  // 8 s at 12.5 frames a second
constexpr std::size_t kRefineBefore = 5;
// The end of the window is exclusive, so a peak at lag 40 is refined within 35 to 45.
constexpr std::size_t kRefineAfter = 6;
constexpr std::size_t kSeriesSmoothing = 31;
constexpr float kExtractionShare = 0.09f;  // of the progress, after 0.9 for the rest

// Shares of the progress: the matrix up to 0.2, the profile up to 0.9.
constexpr float kMatrixShare = 0.2f;
constexpr float kProfileShare = 0.7f;

// One minus the root mean square difference over the pitch classes, so equal frames give exactly
// 1.
float Similarity(const Chroma& a, const Chroma& b) {
    float distance = 0.0f;
    for (std::size_t p = 0; p < kPitchClasses; ++p) distance += (a[p] - b[p]) * (a[p] - b[p]);
    return 1.0f - std::sqrt(distance / static_cast<float>(kPitchClasses));
}

float Share(std::size_t done, std::size_t total) {
    return static_cast<float>(done) / static_cast<float>(total);
}

/// Sums over the rows near one row, kept per lag column and moved along one row at a time.
class ColumnSums {
public:
    // A row r reaches only the lags 0..r, so the columns hold different numbers of cells and each
    // needs its own count. The matrix is kept by reference and must outlive this object.
    explicit ColumnSums(const LagMatrix& matrix)
        : m_matrix(matrix), m_sum(matrix.Rows(), 0.0), m_count(matrix.Rows(), 0) {}

    void Add(std::size_t row) { Change(row, 1.0, 1); }
    void Remove(std::size_t row) { Change(row, -1.0, -1); }
    double Sum(std::size_t lag) const { return m_sum[lag]; }
    int64_t Count(std::size_t lag) const { return m_count[lag]; }

private:
    void Change(std::size_t row, double sign, int64_t step) {
        const std::span<const float> cells = m_matrix.Row(row);
        for (std::size_t l = 0; l < cells.size(); ++l) {
            m_sum[l] += sign * cells[l];
            m_count[l] += step;
        }
    }

    const LagMatrix& m_matrix;
    std::vector<double> m_sum;
    std::vector<int64_t> m_count;
};

}  // namespace

bool LagMatrix::Build(std::span<const ChromaFrame> frames, AnalysisControl& control) {
    const std::size_t n = frames.size();
    m_rows = n > 0 ? n - 1 : 0;
    // Row r has r + 1 cells, packed without gaps: 4 frames give 3 rows and 1 + 2 + 3 = 6 cells.
    // One frame or none gives no rows.
    m_cells.assign(m_rows * (m_rows + 1) / 2, 0.0f);
    for (std::size_t i = 1; i < n; ++i) {
        control.SetProgress(Share(i + 1, n) * kMatrixShare);
        if (control.AbortRequested()) return false;
        // Frame i fills row i - 1, which starts where Row() looks for it: frame 3 is row 2 and
        // starts at cell 3.
        float* row = &m_cells[(i - 1) * i / 2];
        const Chroma& current = frames[i].chroma;
        for (std::size_t j = 1; j <= i; ++j) row[j - 1] = Similarity(current, frames[i - j].chroma);
    }
    return true;
}

StructureAnalysis::StructureAnalysis(std::span<const ChromaFrame> frames, AnalysisControl& control)
    : m_frames(frames), m_control(control) {}

RepeatLists StructureAnalysis::Run(int64_t hopInputSamples) {
    if (m_frames.empty() || !m_matrix.Build(m_frames, m_control)) return Stop();
    LagProfile profile;
    if (!BuildProfile(profile)) return Stop();

    const Tiers tiers = SplitTiers(FindPeaks(profile));
    // Two or more peaks always leave a strong one, so this is the case of one peak or none.
    if (tiers.strong.empty() && tiers.weak.empty()) {
        m_control.SetProgress(1.0f);
        return {};
    }
    m_usedLags.assign(m_matrix.Rows(), 0);
    // The strong tier is refined first, so it keeps a lag that a weak peak would also move to.
    const std::vector<LagPeak> strong = Refine(tiers.strong, profile.mean);
    const std::vector<LagPeak> weak = Refine(tiers.weak, profile.mean);

    RepeatLists lists;
    // The first peak refined finds every lag free, so the total is at least 1. With 3 strong lags
    // and 1 weak one, the strong tier moves the progress from 0.9 to 0.9675 and the weak one to
    // 0.99.
    const float strongShare = Share(strong.size(), strong.size() + weak.size()) * kExtractionShare;
    const float base = 1.0f - 0.1f;
    const bool completed =
        ExtractRepeats(strong, lists.primary, base, strongShare) &&
        ExtractRepeats(weak, lists.secondary, base + strongShare, kExtractionShare - strongShare);
    // Unlike an abort in the earlier steps, this one keeps the records found so far, which are
    // still sorted and converted below. If it came during the strong tier, the secondary list is
    // empty.
    if (!completed) m_control.ClearAbort();

    for (std::vector<RepeatRecord>* list : {&lists.primary, &lists.secondary}) {
        // Longest lag first, then best score. The sort is stable, so equal scores at one lag stay
        // in order of time.
        std::ranges::stable_sort(*list, [](const RepeatRecord& a, const RepeatRecord& b) {
            if (a.lag != b.lag) return a.lag > b.lag;
            return a.score > b.score;
        });
        for (RepeatRecord& record : *list) {
            record.start *= hopInputSamples;
            // Lag index 0 means one frame, hence the + 1: index 49 with a hop of 1000 becomes
            // 50000 samples.
            record.lag = (record.lag + 1) * hopInputSamples;
            record.length *= hopInputSamples;
        }
    }
    m_control.SetProgress(1.0f);
    return lists;
}

/// An abort, or no frames: the lists stay empty.
RepeatLists StructureAnalysis::Stop() {
    // Without frames there was no work to stop, and a pending request is left as it is.
    if (m_control.AbortRequested() && m_frames.size() > 1) m_control.ClearAbort();
    m_control.SetProgress(1.0f);
    return {};
}

/// How far each lag stands above its neighbourhood of the matrix, averaged over the rows where
/// neither frame is silent.
bool StructureAnalysis::BuildProfile(LagProfile& profile) {
    const std::size_t rows = m_matrix.Rows();
    std::vector<double> sum(rows, 0.0);
    profile.count.assign(rows, 0);
    profile.mean.assign(rows, 0.0f);
    if (rows == 0) return true;

    ColumnSums columns(m_matrix);
    // Loads the rows 0..30 that surround row 0. From there the window moves with t: row 31 enters
    // at t = 1, and row 0 leaves at t = 31.
    for (std::size_t row = 0; row <= std::min(kBoxHalf, rows - 1); ++row) columns.Add(row);
    for (std::size_t t = 0; t < rows; ++t) {
        if (m_control.AbortRequested()) return false;
        m_control.SetProgress(Share(t + 1, rows) * kProfileShare + kMatrixShare);
        if (t > 0 && t + kBoxHalf < rows) columns.Add(t + kBoxHalf);
        if (t > kBoxHalf) columns.Remove(t - kBoxHalf - 1);

        double box = 0.0;
        int64_t boxCount = 0;
        // The box slides over the column sums in the same way, so each cell costs a few additions
        // instead of a sum over up to 61 x 61 cells.
        for (std::size_t l = 0; l <= std::min(kBoxHalf, rows - 1); ++l) {
            box += columns.Sum(l);
            boxCount += columns.Count(l);
        }
        const std::span<const float> cells = m_matrix.Row(t);
        // Row t belongs to frame t + 1, and its lag index l compares that with frame t - l.
        const bool rowSilent = IsSilent(t + 1);
        for (std::size_t l = 0; l <= t; ++l) {
            if (l > kBoxHalf) {
                box -= columns.Sum(l - kBoxHalf - 1);
                boxCount -= columns.Count(l - kBoxHalf - 1);
            }
            if (l > 0 && l + kBoxHalf < rows) {
                box += columns.Sum(l + kBoxHalf);
                boxCount += columns.Count(l + kBoxHalf);
            }
            // Skips only after the box has moved; an earlier skip would leave the box out of step
            // for the rest of the row.
            if (rowSilent || IsSilent(t - l)) continue;
            // The cell itself lies in the box, so the count is at least 1. Near the edges the box
            // holds fewer cells, and the mean is taken over those present.
            const double mean = box / static_cast<double>(boxCount);
            // A cell below its surroundings adds nothing but is still counted, so a lag that
            // stands out only now and then gets a low mean.
            sum[l] += std::max(static_cast<double>(cells[l]) - mean, 0.0);
            ++profile.count[l];
        }
    }

    for (std::size_t l = 0; l < rows; ++l) {
        profile.mean[l] = profile.count[l] > 0
                              ? static_cast<float>(sum[l] / static_cast<double>(profile.count[l]))
                              : 0.0f;
    }
    return true;
}

/// The persistent maxima of the smoothed profile at lags seen over enough rows.
std::vector<StructureAnalysis::LagPeak> StructureAnalysis::FindPeaks(
    const LagProfile& profile) const {
    std::vector<float> smoothed(profile.mean.size());
    MovingAverage(profile.mean, smoothed, kProfileSmoothing);
    CPeakPersistence persistence;
    persistence.Run(smoothed);
    std::vector<LagPeak> peaks;
    for (const std::size_t lag : persistence.SelectMaxima(kPeakPersistence)) {
        // Long lags occur in few rows, where a mean says little. Lag index l is seen in at most
        // Rows() - l rows, so with 300 rows nothing above index 200 can pass.
        if (profile.count[lag] >= kLeastRowsOfAPeak) peaks.push_back({lag, smoothed[lag]});
    }
    return peaks;
}

/// Otsu's threshold splits the peaks by strength into two tiers, and splits the weak tier again to
/// drop its lower part. A single peak leaves nothing.
StructureAnalysis::Tiers StructureAnalysis::SplitTiers(std::vector<LagPeak> peaks) {
    std::ranges::stable_sort(peaks, {}, &LagPeak::strength);
    const auto strengthsOf = [](std::span<const LagPeak> list) {
        std::vector<float> strengths(list.size());
        std::ranges::transform(list, strengths.begin(), &LagPeak::strength);
        return strengths;
    };
    Tiers tiers;
    if (peaks.empty()) return tiers;
    // Strengths {1, 2, 9, 10} split into weak {1, 2} and strong {9, 10}; the second split then
    // drops 1 and keeps 2. The split index stays below the last peak when there are two or more.
    const std::size_t weakEnd = SplitByOtsu(strengthsOf(peaks)).last + 1;
    tiers.strong.assign(peaks.begin() + static_cast<std::ptrdiff_t>(weakEnd), peaks.end());
    const std::span<const LagPeak> weak = std::span(peaks).first(weakEnd);
    const std::size_t dropped = SplitByOtsu(strengthsOf(weak)).last + 1;
    tiers.weak.assign(weak.begin() + static_cast<std::ptrdiff_t>(dropped), weak.end());
    return tiers;
}

/// Moves each lag to the highest point of the raw profile nearby; a lag already taken is dropped.
std::vector<StructureAnalysis::LagPeak> StructureAnalysis::Refine(
    std::span<const LagPeak> candidates, std::span<const float> profile) {
    std::vector<LagPeak> refined;
    for (const LagPeak& candidate : candidates) {
        // Taking the smaller of the two keeps the unsigned subtraction from wrapping: lag 3 starts
        // at 0.
        const std::size_t first = candidate.lag - std::min(candidate.lag, kRefineBefore);
        const std::size_t end = std::min(candidate.lag + kRefineAfter, profile.size());
        std::size_t best = first;
        float bestValue = 0.0f;
        for (std::size_t q = first; q < end; ++q) {
            // The strict comparison gives a tie to the shorter lag. If nothing in the window is
            // above 0, its first lag is taken.
            if (profile[q] > bestValue) {
                best = q;
                bestValue = profile[q];
            }
        }
        // Two peaks can climb to the same lag, and its runs would then be recorded twice. The
        // earlier one in the list keeps it.
        if (m_usedLags[best] != 0) continue;
        m_usedLags[best] = 1;
        refined.push_back({best, candidate.strength});
    }
    return refined;
}

// Adds the runs of each lag to `out` and moves the progress from `base` by up to `span`. An abort
// is noticed between lags, so the runs of a lag are added whole or not at all.
bool StructureAnalysis::ExtractRepeats(std::span<const LagPeak> lags,
                                       std::vector<RepeatRecord>& out, float base, float span) {
    for (std::size_t k = 0; k < lags.size(); ++k) {
        if (m_control.AbortRequested()) return false;
        m_control.SetProgress(Share(k + 1, lags.size()) * span + base);
        FindRuns(lags[k].lag, out);
    }
    return true;
}

/// The stretches in which the similarity at one lag, smoothed over time, stays above its Otsu
/// threshold. Rows with a silent frame are left out, and a stretch runs on across them.
void StructureAnalysis::FindRuns(std::size_t lag, std::vector<RepeatRecord>& out) const {
    // Maps each place in the shortened series back to its row, since skipped rows leave gaps.
    std::vector<std::size_t> rows;
    std::vector<float> raw;
    for (std::size_t t = lag + 1; t < m_matrix.Rows(); ++t) {
        if (IsSilent(t) || IsSilent(t - lag)) continue;
        rows.push_back(t);
        raw.push_back(m_matrix.Row(t)[lag]);
    }
    if (rows.empty()) return;
    std::vector<float> smoothed(raw.size());
    MovingAverage(raw, smoothed, kSeriesSmoothing);
    // Sorted in a copy, because the runs below need the values in order of time.
    std::vector<float> sorted = smoothed;
    std::ranges::sort(sorted);
    // The highest value of the lower class, so only values strictly above it belong to a run. A
    // series of equal values, or of a single one, gives no run.
    const float threshold = sorted[SplitByOtsu(sorted).last];

    for (std::size_t i = 0; i < rows.size();) {
        if (smoothed[i] <= threshold) {
            ++i;
            continue;
        }
        // With a threshold of 0.3, the values 0.2, 0.8, 0.9, 0.3 give one run of two rows with a
        // score of 0.85. The value here is already above the threshold, so the count is at least
        // 1.
        const std::size_t first = i;
        double total = 0.0;
        for (; i < rows.size() && smoothed[i] > threshold; ++i) total += smoothed[i];
        const std::size_t count = i - first;
        // The record still holds frames and a lag index; Run converts them to samples.
        out.push_back({static_cast<int64_t>(rows[first]), static_cast<int64_t>(lag),
                       static_cast<int64_t>(count),
                       static_cast<float>(total / static_cast<double>(count))});
    }
}

}  // namespace sonavex::remix
