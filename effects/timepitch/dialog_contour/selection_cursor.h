#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "effects/timepitch/curve/curve.h"

namespace sonavex::voice {

/// How far the output has come in a selection. The contour moves in steps of one block.
class SelectionCursor {
public:
    static constexpr std::size_t kBlockFrames = 1024;

    static bool Accepts(const params::Selection& selection) {
        return IsValidSelection(selection) && selection.length / kBlockFrames < INT32_MAX;
    }

    /// No selection.
    SelectionCursor() = default;
    explicit SelectionCursor(const params::Selection& selection)
        : m_selection(selection), m_frame(selection.position - selection.start) {}

    bool HasSelection() const { return m_selection.length > 0; }
    const params::Selection& Selection() const { return m_selection; }
    /// From the selection's position to its end.
    uint64_t FramesToProcess() const {
        return m_selection.length - (m_selection.position - m_selection.start);
    }

    void AdvancePosition(std::size_t frames) { m_frame += frames; }
    /// The start of the current block as a share of all blocks. It stops at the last one.
    double Place() const {
        const uint64_t lastBlock = m_selection.length / kBlockFrames;
        const uint64_t block = std::min<uint64_t>(m_frame / kBlockFrames, lastBlock);
        return static_cast<double>(block) / static_cast<double>(lastBlock + 1);
    }

private:
    params::Selection m_selection{};
    uint64_t m_frame = 0;
};

}  // namespace sonavex::voice
