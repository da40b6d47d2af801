#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "dsp/frame_fifo.h"
#include "dsp/sample_queue.h"

namespace sonavex::deplosive {

inline constexpr std::size_t kFrameSize = 2048;
inline constexpr std::size_t kHop = kFrameSize / 2;

/// Cuts one channel into half-overlapping Hann-windowed frames and joins them again. Output sample
/// k belongs to input sample k; the first hop of a stream has no frame before it, so it fades in.
class CPlosiveFramer {
public:
    CPlosiveFramer();

    void Push(std::span<const float> samples) { m_hops.Push(samples); }
    /// The next windowed frame, valid until the next call; empty when more input is needed.
    std::span<const float> NextFrame();
    /// Takes the frames in the order in which they were given, and appends one hop for each.
    void OverlapAdd(std::span<const float> frame, SampleQueue& out);
    /// Appends all that is still held, and is then ready for a new stream.
    void Flush(SampleQueue& out);

private:
    bool TakeHop();

    CFrameFifo m_hops{kHop};
    bool m_primed = false;
    std::vector<float> m_window;
    std::array<float, kHop> m_normaliser{};
    std::array<float, kFrameSize> m_frame{};
    std::array<float, kFrameSize> m_windowed{};
    std::array<float, kHop> m_tail{};
};

}  // namespace sonavex::deplosive
