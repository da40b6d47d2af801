#pragma once

#include <cstddef>
#include <memory>
#include <span>

namespace sonavex::nr {

/// A range of frequencies in the filter-bank tree. Both directions work on one hop at the node's
/// own rate and keep their own history. A node gives as many subband samples as it takes samples,
/// band after band in ascending frequency.
class Node {
public:
    virtual ~Node() = default;

    virtual void Analyse(std::span<const float> signal, std::span<float> subbands) = 0;
    virtual void Synthesise(std::span<const float> subbands, std::span<float> signal) = 0;
    /// In the node's own samples, for one direction.
    virtual std::size_t Delay() const = 0;
};

/// The delay of the whole tree, there and back.
inline constexpr std::size_t kTreeDelay = 1186;

/// The tree that splits kHop samples into the bands of kBandEdges.
std::unique_ptr<Node> BuildSubbandTree();

}  // namespace sonavex::nr
