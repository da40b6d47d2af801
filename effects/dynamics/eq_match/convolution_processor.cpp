/*
 * Filters a stream through a queue of past input and shifts the result so that it lines up with
 * the input. FilterBlock leaves out the first half kernel of output, and EmitTail makes up for it
 * at the end by feeding zeros. Both go through Filter, which pushes and drops equal amounts, so
 * the history keeps its length between calls. That length is never below the kernel's.
 */
#include "effects/dynamics/eq_match/convolution_processor.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "dsp/sample_queue.h"
#include "platform/numeric/fir_filter.h"

namespace sonavex::eqmatch {
namespace {

/// Enough for a longer kernel to take over in mid-stream.
constexpr std::size_t kMinHistoryFrames = 8192;
constexpr std::size_t kChunkFrames = 8192;

class IPPConvolutionProcessor final : public IConvolutionProcessor {
public:
    IPPConvolutionProcessor() { m_history.PushZeros(kMinHistoryFrames); }

    bool SetKernel(std::span<const float> taps) override {
        if (taps.empty()) return false;
        if (taps.size() > m_history.Size()) {
            SampleQueue longer;
            // The zeros go in as the oldest samples, so the real past stays next to the coming
            // block. A kernel of 10000 taps after a history of 8192 adds 1808 zeros.
            longer.PushZeros(taps.size() - m_history.Size());
            longer.Push(m_history.View());
            m_history = std::move(longer);
        }
        m_filter = std::make_unique<numeric::FirFilter>(taps);
        m_kernel.assign(taps.begin(), taps.end());
        return true;
    }

    std::span<const float> GetKernel() const override { return m_kernel; }

    std::optional<std::size_t> Process(StreamInput in, std::span<float> out) override {
        if (m_kernel.empty() || (in && out.size() < in->size())) return std::nullopt;
        return in ? FilterBlock(*in, out) : EmitTail(out);
    }

    void Reset() override {
        // Overwritten rather than emptied, because Filter needs the history at its full length.
        std::ranges::fill(m_history.View(), 0.0f);
        m_started = false;
        m_skip = m_tail = 0;
    }

private:
    std::size_t FilterBlock(std::span<const float> in, std::span<float> out) {
        // With 1001 taps the skip is 500: a first block of 300 frames returns 0, a second one 100,
        // and the tail adds the missing 500.
        if (!std::exchange(m_started, true)) m_skip = m_tail = m_kernel.size() / 2;
        const std::size_t skipped = std::min(m_skip, in.size());
        // Skipped samples give no output of their own, but later outputs still depend on them.
        m_history.Push(in.first(skipped));
        m_history.Drop(skipped);
        m_skip -= skipped;
        Filter(in.subspan(skipped), out);
        return in.size() - skipped;
    }

    std::size_t EmitTail(std::span<float> out) {
        // A stream shorter than the delay has not used up the skip yet.
        m_history.PushZeros(m_skip);
        m_history.Drop(m_skip);
        // If only 300 frames came and 500 were to be skipped, 200 are left here. The tail shrinks
        // from 500 to 300, the length of the input.
        m_tail -= std::exchange(m_skip, 0);

        out = out.first(std::min(m_tail, out.size()));
        // The buffer serves as the silent input and is then overwritten with the result.
        std::ranges::fill(out, 0.0f);
        Filter(out, out);
        // What did not fit stays for the next call, and once nothing is left the call returns 0.
        m_tail -= out.size();
        return out.size();
    }

    /// Each chunk enters the history before its output may overwrite it.
    void Filter(std::span<const float> in, std::span<float> out) {
        for (std::size_t first = 0; first < in.size(); first += kChunkFrames) {
            const std::size_t count = std::min(kChunkFrames, in.size() - first);
            m_history.Push(in.subspan(first, count));
            // The newest count samples are the block to filter, and those before them are its
            // past.
            const std::span<const float> held = m_history.View();
            m_filter->Filter(held.first(held.size() - count), held.last(count),
                             out.subspan(first, count));
            m_history.Drop(count);
        }
    }

    std::vector<float> m_kernel;
    std::unique_ptr<numeric::FirFilter> m_filter;
    SampleQueue m_history;
    bool m_started = false;
    std::size_t m_skip = 0;  // outputs still to drop at the start of the stream
    std::size_t m_tail = 0;  // zeros still to feed at its end
};

}  // namespace

std::unique_ptr<IConvolutionProcessor> CreateConvolutionProcessor() {
    return std::make_unique<IPPConvolutionProcessor>();
}

}  // namespace sonavex::eqmatch
