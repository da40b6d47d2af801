/*
 * Splits a hop into bands of unequal width and joins them again, through a tree of nodes that
 * share one interface. QMF nodes halve the signal and pass each half to a child; leaves and MDCT
 * nodes end the recursion. The subbands lie in one span from the lowest band to the highest, and
 * each child works on its own half of it. Siblings may differ in delay, so the constructor evens
 * them out before any signal runs. Filters and queues keep state, so each hop passes once in each
 * direction.
 */
#include "effects/restoration/noise_reduction/subband_tree.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "dsp/sample_queue.h"
#include "effects/restoration/noise_reduction/layout.h"
#include "effects/restoration/noise_reduction/mdct_bank.h"
#include "effects/restoration/noise_reduction/qmf.h"

namespace sonavex::nr {
namespace {

using NodePtr = std::unique_ptr<Node>;

/// The signal that reaches a node.
struct Branch {
    // Whichever way up a branch is, its lower half comes out upright and its upper half inverted.
    Branch Lower() const { return {frameSize / 2, false}; }
    Branch Upper() const { return {frameSize / 2, true}; }

    std::size_t frameSize;
    // Set where the lowest frequencies sit at the top of the signal's spectrum. QmfNode picks its
    // sides by it.
    bool inverted;
};

/// A finished band.
class Leaf final : public Node {
public:
    void Analyse(std::span<const float> signal, std::span<float> subbands) override {
        std::ranges::copy(signal, subbands.begin());
    }
    void Synthesise(std::span<const float> subbands, std::span<float> signal) override {
        std::ranges::copy(subbands, signal.begin());
    }
    std::size_t Delay() const override { return 0; }
};

class MdctNode final : public Node {
public:
    MdctNode(Branch branch, std::size_t bands)
        : m_analysis(bands, branch.inverted), m_synthesis(bands, branch.inverted), m_bands(bands) {}

    void Analyse(std::span<const float> signal, std::span<float> subbands) override {
        m_analysis.Transform(signal, subbands);
    }
    void Synthesise(std::span<const float> subbands, std::span<float> signal) override {
        m_synthesis.Transform(subbands, signal);
    }
    // Delays count one direction, in samples at the node's own rate; the round trip takes twice as
    // long.
    std::size_t Delay() const override { return m_bands / 2; }

private:
    MDCTAnalysis m_analysis;
    MDCTSynthesis m_synthesis;
    std::size_t m_bands;
};

/// Holds a node back, in both directions, to keep it in step with its slower sibling.
class AlignedNode final : public Node {
public:
    AlignedNode(NodePtr node, std::size_t extraDelay) : m_node(std::move(node)) {
        m_inward.PushZeros(extraDelay);
        m_outward.PushZeros(extraDelay);
    }

    void Analyse(std::span<const float> signal, std::span<float> subbands) override {
        // Pushing first lets the queue be shorter than a block: with 6 zeros waiting and a block
        // of 32, the node gets the zeros and 26 new samples, and 6 samples remain.
        m_inward.Push(signal);
        m_node->Analyse(m_inward.View().first(signal.size()), subbands);
        m_inward.Drop(signal.size());
    }
    void Synthesise(std::span<const float> subbands, std::span<float> signal) override {
        m_node->Synthesise(subbands, m_outward.Extend(signal.size()));
        m_outward.Pop(signal);
    }
    // Each Analyse drops as many samples as it pushed, so between calls the size is again the
    // extra delay.
    std::size_t Delay() const override { return m_node->Delay() + m_inward.Size(); }

private:
    NodePtr m_node;
    SampleQueue m_inward;
    SampleQueue m_outward;
};

NodePtr DelayedTo(std::size_t delay, NodePtr node) {
    // Read before the node is moved away. The test below also keeps the unsigned difference from
    // wrapping.
    const std::size_t own = node->Delay();
    if (own >= delay) return node;
    return std::make_unique<AlignedNode>(std::move(node), delay - own);
}

class QmfNode final : public Node {
public:
    QmfNode(Branch branch, QmfLength length, NodePtr lower, NodePtr upper)
        : m_analysis(length, branch.frameSize),
          m_synthesis(length, branch.frameSize),
          m_inverted(branch.inverted),
          m_lowerSignal(branch.frameSize / 2),
          m_upperSignal(branch.frameSize / 2) {
        // Both children end up with the slower one's delay, so Delay can ask the lower one alone.
        const std::size_t slowest = std::max(lower->Delay(), upper->Delay());
        m_lower = DelayedTo(slowest, std::move(lower));
        m_upper = DelayedTo(slowest, std::move(upper));
    }

    void Analyse(std::span<const float> signal, std::span<float> subbands) override {
        m_analysis.Transform(signal, LowPassSide(), HighPassSide());
        m_lower->Analyse(m_lowerSignal, subbands.first(m_lowerSignal.size()));
        m_upper->Analyse(m_upperSignal, subbands.last(m_upperSignal.size()));
    }
    void Synthesise(std::span<const float> subbands, std::span<float> signal) override {
        m_lower->Synthesise(subbands.first(m_lowerSignal.size()), m_lowerSignal);
        m_upper->Synthesise(subbands.last(m_upperSignal.size()), m_upperSignal);
        m_synthesis.Transform(LowPassSide(), HighPassSide(), signal);
    }
    // A child's sample lasts for two of this node's, so its delay counts double. A 32-tap node
    // over leaves has 15, and one over two of those 15 + 2 * 15 = 45.
    std::size_t Delay() const override { return m_analysis.GroupDelay() + 2 * m_lower->Delay(); }

private:
    // In an inverted signal the low-pass catches the upper frequencies. Swapping the sides here
    // keeps the subbands in rising order.
    std::span<float> LowPassSide() { return m_inverted ? m_upperSignal : m_lowerSignal; }
    std::span<float> HighPassSide() { return m_inverted ? m_lowerSignal : m_upperSignal; }

    QMFAnalysis m_analysis;
    QMFSynthesis m_synthesis;
    bool m_inverted;
    std::vector<float> m_lowerSignal;
    std::vector<float> m_upperSignal;
    NodePtr m_lower;
    NodePtr m_upper;
};

NodePtr EqualBands(Branch branch, std::size_t bands) {
    // The count has to be a power of two for the halving to end in that many leaves.
    if (bands == 1) return std::make_unique<Leaf>();
    return std::make_unique<QmfNode>(branch, QmfLength::k32Taps,
                                     EqualBands(branch.Lower(), bands / 2),
                                     EqualBands(branch.Upper(), bands / 2));
}

/// Splits off `octaves` octaves of four bands each, and gives what lies below them sixteen. The
/// lowest octave is narrow enough for an MDCT, as is the rest.
NodePtr Octaves(Branch branch, int octaves) {
    constexpr std::size_t kBandsPerOctave = 4;
    constexpr std::size_t kLowestBands = 16;
    if (octaves == 0) return std::make_unique<MdctNode>(branch, kLowestBands);
    NodePtr top = octaves == 1 ? std::make_unique<MdctNode>(branch.Upper(), kBandsPerOctave)
                               : EqualBands(branch.Upper(), kBandsPerOctave);
    return std::make_unique<QmfNode>(branch, QmfLength::k64Taps,
                                     Octaves(branch.Lower(), octaves - 1), std::move(top));
}

}  // namespace

std::unique_ptr<Node> BuildSubbandTree() {
    // Gives 16 + 4 * 4 = 32 bands. From the lowest QMF node up, the delays are 31 + 2 * 8 = 47,
    // then 125, 281 and 593, and the upper branches are held back by 6, 2, 80 and 236 samples to
    // match.
    return Octaves({kHop, false}, 4);
}

}  // namespace sonavex::nr
