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
    /// Restarts both passes when the length changes the order of the model. They start far enough
    /// back in the recent input that the output goes on where it stopped, as though the new order
    /// had been in force all along; the work is done by the next Process or Flush.
    void Reinit(int32_t clickLength);
    /// Takes over the place in the stream of an engine with the same settings.
    void ContinueFrom(const CArDeclickChannel& other) { m_stream = other.m_stream; }

    /// Appends whole hops. The first block after a stream that has given all of itself back starts
    /// a new one.
    void Process(std::span<const float> in, SampleQueue& out);
    /// Advances by one hop of silence, and appends what that completes of the stream. Once the
    /// stream has given something, it goes on until something more comes, or nothing is left.
    void Flush(SampleQueue& out);

private:
    /// One pass.
    struct CArDeclickState {
        SampleQueue input;       // the three hops before the next one
        std::vector<float> sum;  // of the frames so far, from the oldest unfinished sample on
    };

    /// Positions count the samples of the stream from its start.
    struct Stream {
        SampleQueue input;
        std::array<CArDeclickState, 2> passes;
        int64_t framed = 0;         // the position after the newest sample in the first pass
        std::size_t toDiscard = 0;  // output still to drop, from where the passes began
        int64_t taken = 0;          // the position after the last sample taken in
        int64_t pending = 0;        // taken in and not yet given out
        SampleQueue recent;         // the input up to `taken`, from before the last output on
    };

    void SetOrder(std::size_t order);
    void Restart();
    /// Everything that was taken in has been given out.
    bool HasEnded() const { return m_stream.taken > 0 && m_stream.pending <= 0; }
    void StartStream();
    void FlushOneHop(SampleQueue& out);
    void RunWholeHops(SampleQueue& out);
    std::size_t ProcessFrames(std::size_t count, SampleQueue& out);
    void Advance(CArDeclickState& pass, std::span<float> hops, int64_t streamLength);
    void ForgetOldInput();

    Geometry m_geometry{0};
    Detection m_detection;
    std::vector<float> m_window;
    Stream m_stream;

    std::size_t m_threads;
    std::vector<FrameRepairer> m_repairers;
    ParallelFor m_parallel;
};

}  // namespace sonavex::declick_ar
