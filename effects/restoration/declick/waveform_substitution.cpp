#include "effects/restoration/declick/waveform_substitution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "effects/restoration/declick/sample_statistics.h"
#include "platform/numeric/windows.h"

namespace sonavex::declick {
namespace {

constexpr int kFirstUsableSample = 2;

constexpr int kAnchorReach = 255;
constexpr std::size_t kMaxAnchors = 5;
constexpr int kAnchorSpacing = 4;
constexpr float kQuietSample = 300.0f;

constexpr float kTolerances[] = {20.0f, 30.0f, 40.0f, 50.0f};
constexpr int kEdgeSamples = 10;
constexpr int kLoudnessSamples = 200;
constexpr int kLeastRoomBefore = 64;
constexpr float kLoudnessTolerance = 0.1f;
constexpr float kPoorMatch = 0.1f;
constexpr float kGoodScore = 1.0f;  // of 2, for the two edges together

constexpr int kDipSamples = 64;  // on either side of a splice

/// The places near a click where a splice is least audible.
class Anchors {
public:
    /// Walks from `from` to `to`, in the direction of `step`, and notes ever quieter samples.
    Anchors(std::span<const float> x, int from, int to, int step) {
        float lowest = std::numeric_limits<float>::infinity();
        int lowestAt = from;
        for (int i = from; (to - i) * step >= 0 && m_count < kMaxAnchors; i += step) {
            if (std::abs(x[i]) >= lowest) continue;
            lowest = std::abs(x[i]);
            lowestAt = i;
            if (lowest >= kQuietSample) continue;
            m_places[m_count++] = i;
            i += (kAnchorSpacing - 1) * step;
        }
        if (m_count == 0) m_places[m_count++] = lowestAt;
    }

    std::span<const int> Places() const { return std::span(m_places).first(m_count); }

private:
    std::array<int, kMaxAnchors> m_places{};
    std::size_t m_count = 0;
};

/// The few samples from an anchor on, which a substitute has to resemble.
class Edge {
public:
    Edge(std::span<const float> x, int at) : m_x(x), m_at(at), m_norm(std::sqrt(Product(at, at))) {}

    /// The normalised correlation with the samples from `other` on.
    float Match(int other) const {
        return Product(m_at, other) / (std::sqrt(Product(other, other)) * m_norm + 0.0001f);
    }

private:
    float Product(int a, int b) const {
        float sum = 0.0f;
        for (int j = 0; j < kEdgeSamples; ++j) sum += m_x[a + j] * m_x[b + j];
        return sum;
    }

    std::span<const float> m_x;
    int m_at;
    float m_norm;
};

/// The search for one click. A candidate has to beat the best so far, whichever pair of anchors
/// that was for.
class SourceSearch {
public:
    SourceSearch(std::span<const float> padded, const Neighbours& neighbours)
        : m_x(padded),
          m_length(static_cast<int>(padded.size() - kRepairPadding)),
          m_neighbours(neighbours) {}

    /// Where to copy from, for the samples from `begin` up to `end`.
    std::optional<int> Find(int begin, int end, float tolerance) {
        const Hole hole{Edge(m_x, begin), Edge(m_x, end),        begin,
                        end - begin,      LoudnessBefore(begin), tolerance};
        if (hole.loudness == 0.0f) return std::nullopt;  // nothing is within a tenth of that
        const std::optional<int> earlier = SearchBackward(hole);
        return earlier ? earlier : SearchForward(hole);
    }

    /// Also when it was not good enough to be used.
    bool HasSeenCandidate() const { return m_best > 0.0f; }

private:
    struct Hole {
        Edge head;
        Edge tail;
        int begin;
        int length;
        float loudness;
        float tolerance;
    };

    float LoudnessBefore(int at) const {
        return MeanAbs(m_x.first(at).last(std::min(at, kLoudnessSamples)));
    }

    bool StartsAlike(const Hole& hole, int at) const {
        return std::abs(m_x[at] - m_x[hole.begin]) < hole.tolerance;
    }

    std::optional<int> SearchBackward(const Hole& hole) {
        if (hole.begin <= hole.length + kLeastRoomBefore) return std::nullopt;
        for (int at = hole.begin - hole.length; at >= kFirstUsableSample; --at) {
            if (!StartsAlike(hole, at)) continue;
            const float score = hole.head.Match(at) + hole.tail.Match(at + hole.length);
            if (score > m_best && Weigh(hole, at, score, LoudnessBefore(at), m_neighbours.before))
                return at;
        }
        return std::nullopt;
    }

    std::optional<int> SearchForward(const Hole& hole) {
        for (int at = hole.begin + hole.length; at < m_length - hole.length; ++at) {
            if (!StartsAlike(hole, at)) continue;
            const float headMatch = hole.head.Match(at);
            if (headMatch < kPoorMatch) at += kEdgeSamples;
            const int tail = at + hole.length;
            const bool tailFits = tail + kEdgeSamples - 1 <= m_length;
            const float score =
                headMatch + hole.tail.Match(tailFits ? tail : m_length - kEdgeSamples);
            if (score > m_best &&
                Weigh(hole, at, score, LoudnessBefore(std::max(at, kLoudnessSamples)),
                      m_neighbours.after))
                return at;
        }
        return std::nullopt;
    }

    /// Notes a candidate that is as loud as the hole's surroundings, and tells whether to use it.
    bool Weigh(const Hole& hole, int at, float score, float loudness, Stretch damaged) {
        if (std::abs(hole.loudness - loudness) >= kLoudnessTolerance * loudness) return false;
        m_best = score;
        return score > kGoodScore && (at > damaged.last || at + hole.length < damaged.first);
    }

    std::span<const float> m_x;
    int m_length;
    Neighbours m_neighbours;
    float m_best = 0.0f;
};

/// Hides a splice under a dip to 0.3. With less than its full reach, the dip is cut short.
void Dip(std::span<float> x, int splice, int reach) {
    static const std::vector<float> window =
        numeric::HammingWindow(2 * kDipSamples, numeric::WindowForm::kPeriodic);
    for (int j = 0; j < 2 * reach; ++j) x[splice - reach + j] *= 1.0f - 0.7f * window[j];
}

}  // namespace

bool SubstituteWaveform(std::span<float> padded, Stretch click, const Neighbours& neighbours) {
    const auto length = static_cast<int>(padded.size() - kRepairPadding);
    const int earliest =
        click.first > kAnchorReach ? click.first - kAnchorReach : kFirstUsableSample;
    const int latest = length - click.last > kAnchorReach ? click.last + kAnchorReach : length - 2;
    const Anchors before(padded, click.first, earliest, -1);
    const Anchors after(padded, click.last, latest, +1);

    SourceSearch search(padded, neighbours);
    for (const float tolerance : kTolerances) {
        for (const int begin : before.Places()) {
            for (const int end : after.Places()) {
                const std::optional<int> source = search.Find(begin, end, tolerance);
                if (!source) continue;
                std::ranges::copy(padded.subspan(*source, end - begin), &padded[begin]);
                Dip(padded, begin, std::min(begin, kDipSamples));
                Dip(padded, end, std::min({length - end, begin, kDipSamples}));
                return true;
            }
        }
        if (search.HasSeenCandidate()) break;
    }
    return false;
}

}  // namespace sonavex::declick
