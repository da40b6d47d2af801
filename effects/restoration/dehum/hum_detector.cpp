#include "effects/restoration/dehum/hum_detector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "effects/restoration/dehum/notch_filter.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::dehum {
namespace {

constexpr std::size_t kFirstBinSearched = 10;
constexpr float kThresholdDeviations = 5.0f;

// A band that is steadier than the rest is hum only when it is a line: the level it keeps through
// the block stands this far (18 dB) above the median of the bins around it, which lie outside the
// main lobe of a line's window and within a few of its widths. Hum 30 dB under speech stands 24 dB
// or more above its neighbourhood, the steadiest bins of speech and of a room's noise 15 dB at
// most. A song's notes may stand out as far as hum; they are told from it by how long they last.
constexpr float kLineOverNeighbours = 7.94f;
constexpr std::size_t kNearestNeighbourBins = 4;
constexpr std::size_t kFarthestNeighbourBins = 12;

constexpr int kProbeWidthDivisor = 7000;
constexpr float kProbeEdgeGain[] = {0.01f};
constexpr float kEqualEnergy = 0.025f;
constexpr int32_t kCandidateSpacingHz = 6;

constexpr float kRunnerUpShare = 0.7f;
constexpr float kHarmonicTolerance = 0.06f;
constexpr float kHighestHarmonic = 5.0f;
// Hum lasts: the answer needs votes from more than half of the blocks, within a hertz of it, as
// the bands themselves come from the median over the blocks.
constexpr int32_t kVoteReachHz = 1;
// Hum comes from the mains, so its fundamental is 50 or 60 Hz or one of their harmonics (the
// lowest line may be the second or third). The mains frequency is held within a fraction of a
// per cent; this allows 1 % of the harmonic (at least a hertz), which also covers a recording
// played a little fast or slow. A held note or a drone as steady as hum lies elsewhere.
constexpr std::array<int32_t, 2> kMainsHz = {50, 60};
constexpr int32_t kHighestMainsHarmonic = 20;
constexpr float kMainsTolerance = 0.01f;

using Vote = std::pair<int32_t, int32_t>;  // hertz, count

/// Rounded down.
int32_t BinToHz(std::size_t bin) {
    return static_cast<int32_t>(bin * kAnalysisRate / kFftSize);
}

/// The lower frequency wins a tie. Without any other entry the answer is no votes at 0 Hz.
Vote MostVoted(std::span<const int32_t> votes, int32_t exceptHz = 0) {
    Vote best{0, 0};
    for (std::size_t at = 0; at < votes.size(); ++at) {
        const auto hz = static_cast<int32_t>(at);
        if (hz != exceptHz && votes[at] > best.second) best = {hz, votes[at]};
    }
    return best;
}

/// Whether a frequency lies on a harmonic of the mains at 50 or 60 Hz.
bool IsMainsHarmonic(int32_t hz) {
    for (const int32_t mainsHz : kMainsHz) {
        for (int32_t k = 1; k <= kHighestMainsHarmonic; ++k) {
            const auto harmonicHz = static_cast<float>(k * mainsHz);
            if (std::abs(static_cast<float>(hz) - harmonicHz) <=
                std::max(1.0f, kMainsTolerance * harmonicHz))
                return true;
        }
    }
    return false;
}

/// The highest frequency of which both are low harmonics, or else the lower of the two.
int32_t CommonFundamental(int32_t lowHz, int32_t highHz) {
    const auto high = static_cast<float>(highHz);
    for (int32_t k = 1;; ++k) {
        const float candidate = static_cast<float>(lowHz) / static_cast<float>(k);
        if (candidate < high / kHighestHarmonic) return lowHz;
        const float harmonic = high / candidate;
        if (std::abs(harmonic - std::round(harmonic)) < kHarmonicTolerance)
            return static_cast<int32_t>(std::lround(candidate));
    }
}

}  // namespace

CHumDetector::CHumDetector(uint32_t sampleRate)
    : m_buffer(sampleRate), m_probe(0.0, kProbeWidthDivisor, kProbeEdgeGain) {}

void CHumDetector::Feed(std::span<const float> samples) {
    if (!m_buffer.Append(samples)) return;
    BinValues values;
    for (std::size_t k = 0; k < kFramesPerBlock; ++k) {
        m_spectrum.Magnitude(m_buffer.Frame(k), values);
        m_matrix.AddFrame(values);
    }
    m_matrix.ComputeRatios(values, m_keptLevels);
    ++m_blocks;
    RecordSteadiness(values);
    FindBands();
    for (const Band& band : m_bands) {
        if (IsLine(band)) RefineBand(BinToHz(band.firstBin - 1) + 1, BinToHz(band.lastBin));
    }
    m_buffer.DropAnalysed();
}

int32_t CHumDetector::GetFundamental() const {
    const int32_t hz = VotedFundamental();
    return IsMainsHarmonic(hz) ? hz : 0;
}

int32_t CHumDetector::VotedFundamental() const {
    const auto [bestHz, bestVotes] = MostVoted(m_votesByHz);
    if (!LastedThePass(bestHz)) return 0;
    const auto [secondHz, secondVotes] = MostVoted(m_votesByHz, bestHz);
    if (secondVotes == 0 ||
        static_cast<float>(secondVotes) / static_cast<float>(bestVotes) <= kRunnerUpShare)
        return bestHz;
    return CommonFundamental(std::min(bestHz, secondHz), std::max(bestHz, secondHz));
}

/// Each bin counts relative to the median of the bins below it.
void CHumDetector::RecordSteadiness(const BinValues& ratios) {
    BinValues steadinessByBin;
    m_below.Clear();
    for (std::size_t bin = 0; bin < kBins; ++bin) {
        const float steadiness = ratios[bin] - (m_below.Count() > 0 ? m_below.Median() : 0.0f);
        m_below.Push(steadiness);
        steadinessByBin[bin] = steadiness;
    }
    m_steadiness.Push(steadinessByBin);
}

float CHumDetector::BandThreshold() const {
    BinValues medians;
    for (std::size_t bin = 0; bin < kBins; ++bin) medians[bin] = m_steadiness.Median(bin);
    const auto mean = static_cast<float>(numeric::Sum(medians) / kBins);
    float squares = 0.0f;
    for (const float median : medians) squares += (median - mean) * (median - mean);
    std::ranges::nth_element(medians, medians.begin() + kBins / 2);
    return medians[kBins / 2] + kThresholdDeviations * std::sqrt(squares / kBins);
}

void CHumDetector::FindBands() {
    const float threshold = BandThreshold();
    m_bands.clear();
    for (std::size_t bin = kFirstBinSearched; bin < kBins; ++bin) {
        if (m_steadiness.Median(bin) <= threshold) continue;
        if (m_bands.empty() || bin > m_bands.back().lastBin + 1) m_bands.push_back({bin, bin});
        m_bands.back().lastBin = bin;
    }
}

bool CHumDetector::IsLine(const Band& band) {
    const std::span<const float> levels = m_keptLevels;
    const float line = std::ranges::max(levels.subspan(band.firstBin, band.Bins()));
    m_neighbours.clear();
    for (std::size_t d = kNearestNeighbourBins; d <= kFarthestNeighbourBins; ++d) {
        if (band.firstBin > d) m_neighbours.push_back(levels[band.firstBin - d]);
        if (band.lastBin + d < kBins) m_neighbours.push_back(levels[band.lastBin + d]);
    }
    const auto middle = m_neighbours.begin() + static_cast<std::ptrdiff_t>(m_neighbours.size() / 2);
    std::ranges::nth_element(m_neighbours, middle);
    return line > kLineOverNeighbours * *middle;
}

bool CHumDetector::LastedThePass(int32_t hz) const {
    const auto votes = std::span<const int32_t>(m_votesByHz);
    const auto first = static_cast<std::size_t>(std::max(hz - kVoteReachHz, 0));
    const std::size_t last =
        std::min(static_cast<std::size_t>(hz + kVoteReachHz), votes.size() - 1);
    const int32_t near = std::accumulate(votes.begin() + first, votes.begin() + last + 1, 0);
    return 2 * near > m_blocks;
}

void CHumDetector::RefineBand(int32_t lowHz, int32_t highHz) {
    float least = NotchResidualEnergy(lowHz);
    m_candidates.assign(1, lowHz);
    for (int32_t hz = lowHz + 1; hz <= highHz; ++hz) {
        const float energy = NotchResidualEnergy(hz);
        if (std::abs(energy - least) < kEqualEnergy &&
            hz - m_candidates.back() >= kCandidateSpacingHz) {
            m_candidates.push_back(hz);
        } else if (energy < least) {
            least = energy;
            m_candidates.assign(1, hz);
        }
    }
    for (const int32_t hz : m_candidates) ++m_votesByHz[hz];
}

float CHumDetector::NotchResidualEnergy(int32_t frequencyHz) {
    m_probe.Retune(static_cast<double>(frequencyHz) / kAnalysisRate, kProbeWidthDivisor,
                   kProbeEdgeGain);
    m_probe.Process(m_buffer.Block(), m_residual);
    return numeric::Dot(m_residual, m_residual);
}

}  // namespace sonavex::dehum
