#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/sample_queue.h"
#include "effects/restoration/declick_ar/frame_repairer.h"
#include "platform/system/parallel_for.h"

namespace sonavex::declick_ar {

inline constexpr float kMinThreshold = 1.0f;
inline constexpr float kMaxThreshold = 3.0f;
inline constexpr int32_t kMinMergeDistance = 1;
inline constexpr int32_t kMaxMergeDistance = 50;
inline constexpr int32_t kMinClickLength = 10;
inline constexpr int32_t kMaxClickLength = 200;

/// De-clicks one channel as a stream, in two passes of frames that overlap by three quarters.
/// Output sample k belongs to input sample k, and comes six hops later. Settings are clamped to
/// their ranges. The result does not depend on block sizes or on the number of threads.
class CArDeclickChannel {
public:
    /// Repairs up to `threads` frames at the same time.
    CArDeclickChannel(int32_t clickLength, std::size_t threads);

    void SetThreshold(float threshold);
    void SetMergeDistance(int32_t samples);
    /// Restarts both passes. The audio in them is lost, but still counts towards the length of the
    /// stream.
    void Reinit(int32_t clickLength);
    /// Takes over the place in the stream of an engine with the same settings.
    void ContinueFrom(const CArDeclickChannel& other) { m_stream = other.m_stream; }

    /// Appends whole hops.
    void Process(std::span<const float> in, SampleQueue& out);
    /// Advances by one hop of silence, and appends what that completes of the stream.
    void Flush(SampleQueue& out);

private:
    /// One pass.
    struct CArDeclickState {
        SampleQueue input;       // the three hops before the next one
        std::vector<float> sum;  // of the frames so far, from the oldest unfinished sample on
    };

    struct Stream {
        SampleQueue input;
        std::array<CArDeclickState, 2> passes;
        std::size_t warmUpHops = 0;  // still to be discarded
        int64_t pending = 0;         // taken in and not yet given out
    };

    void SetOrder(std::size_t order);
    std::size_t ProcessFrames(std::size_t count, SampleQueue& out);
    void Advance(CArDeclickState& pass, std::span<float> hops);

    Geometry m_geometry{0};
    Detection m_detection;
    std::vector<float> m_window;
    Stream m_stream;

    std::size_t m_threads;
    std::vector<FrameRepairer> m_repairers;
    ParallelFor m_parallel;
};

}  // namespace sonavex::declick_ar
