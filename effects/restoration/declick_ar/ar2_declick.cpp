#include "effects/restoration/declick_ar/ar2_declick.h"

#include <algorithm>

#include "platform/numeric/windows.h"

namespace sonavex::declick_ar {
namespace {

constexpr std::size_t kHopsHeldPerPass = 3;
constexpr float kWindowOverlapSum = 4 * 0.54f;

/// Below this order, waking the helpers costs about as much as they save.
constexpr std::size_t kLowestOrderToFork = 300;

/// The output at a position comes from frames of the input up to eight hops before it. Passes that
/// restart this far before the next output make it from the stream alone, and not from the silence
/// that they start with.
constexpr int64_t kHopsBeforeRestart = 8;
constexpr std::size_t kLongestHop = Geometry{3 * kMaxClickLength + 2}.Hop();
constexpr std::size_t kKeptBeforeOutput = (kHopsBeforeRestart + 1) * kLongestHop;

}  // namespace

CArDeclickChannel::CArDeclickChannel(int32_t clickLength, std::size_t threads)
    : m_threads(threads), m_parallel(threads) {
    Reinit(clickLength);
}

void CArDeclickChannel::SetThreshold(float threshold) {
    m_detection.threshold = std::clamp(threshold, kMinThreshold, kMaxThreshold);
}

void CArDeclickChannel::SetMergeDistance(int32_t samples) {
    m_detection.mergeDistance = std::clamp(samples, kMinMergeDistance, kMaxMergeDistance);
}

void CArDeclickChannel::Reinit(int32_t clickLength) {
    const std::size_t order = 3 * std::clamp(clickLength, kMinClickLength, kMaxClickLength) + 2;
    if (order == m_geometry.order) return;
    SetOrder(order);
    Restart();
}

void CArDeclickChannel::SetOrder(std::size_t order) {
    m_geometry = {order};
    m_window = numeric::HammingWindow(m_geometry.Frame(), numeric::WindowForm::kPeriodic);
    for (float& weight : m_window) weight /= kWindowOverlapSum;
    m_repairers.assign(order < kLowestOrderToFork ? 1 : m_threads, FrameRepairer(m_geometry));
}

/// The passes begin on a whole hop, as at the start of the stream, and see silence before it.
void CArDeclickChannel::Restart() {
    const auto hop = static_cast<int64_t>(m_geometry.Hop());
    const int64_t given = m_stream.taken - m_stream.pending;
    const int64_t start = std::max<int64_t>(0, (given / hop - kHopsBeforeRestart) * hop);
    for (CArDeclickState& pass : m_stream.passes) {
        pass.input.Clear();
        pass.input.PushZeros(kHopsHeldPerPass * m_geometry.Hop());
        pass.sum.assign(m_geometry.Frame(), 0.0f);
    }
    m_stream.framed = start;
    m_stream.toDiscard = kHopsHeldPerPass * m_stream.passes.size() * m_geometry.Hop() +
                         static_cast<std::size_t>(given - start);
    m_stream.input.Clear();
    m_stream.input.Push(
        m_stream.recent.View().last(static_cast<std::size_t>(m_stream.taken - start)));
}

void CArDeclickChannel::Process(std::span<const float> in, SampleQueue& out) {
    if (HasEnded()) StartStream();
    m_stream.input.Push(in);
    m_stream.recent.Push(in);
    m_stream.taken += std::ssize(in);
    m_stream.pending += std::ssize(in);
    RunWholeHops(out);
    ForgetOldInput();
}

/// As a new engine does: the passes see silence before it, and nothing of the stream before.
void CArDeclickChannel::StartStream() {
    m_stream.recent.Clear();
    m_stream.taken = 0;
    m_stream.pending = 0;
    Restart();
}

void CArDeclickChannel::Flush(SampleQueue& out) {
    // After a restart the output can be more than a hop away, and a call that gave nothing would
    // end the stream early. Before the first output, calls that give nothing are the warm-up.
    const bool hasGiven = m_stream.taken > m_stream.pending;
    const std::size_t before = out.Size();
    do {
        FlushOneHop(out);
    } while (hasGiven && out.Size() == before && m_stream.pending > 0);
}

void CArDeclickChannel::FlushOneHop(SampleQueue& out) {
    if (m_stream.pending <= 0) return;
    // The input of a restart waits in whole hops.
    if (m_stream.input.Size() >= m_geometry.Hop()) {
        RunWholeHops(out);
        return;
    }
    m_stream.input.PushZeros(m_geometry.Hop());
    const auto written = static_cast<int64_t>(ProcessFrames(1, out));
    const int64_t ofStream = std::min(written, m_stream.pending);
    out.DropBack(written - ofStream);
    m_stream.pending -= ofStream;
}

void CArDeclickChannel::RunWholeHops(SampleQueue& out) {
    while (const std::size_t ready = m_stream.input.Size() / m_geometry.Hop()) {
        m_stream.pending -=
            static_cast<int64_t>(ProcessFrames(std::min(ready, m_repairers.size()), out));
    }
}

/// Keeps what a restart needs.
void CArDeclickChannel::ForgetOldInput() {
    const std::size_t kept = static_cast<std::size_t>(m_stream.pending) + kKeptBeforeOutput;
    if (m_stream.recent.Size() > kept) m_stream.recent.Drop(m_stream.recent.Size() - kept);
}

/// Sends `count` hops of input through both passes and returns the number of samples appended.
std::size_t CArDeclickChannel::ProcessFrames(std::size_t count, SampleQueue& out) {
    const std::size_t hop = m_geometry.Hop();
    const std::span<float> hops = m_stream.input.View().first(count * hop);
    // How much of the first frame is stream rather than the silence after it. Each pass works
    // three hops behind the one before.
    int64_t streamLength = m_stream.taken - m_stream.framed - static_cast<int64_t>(hop) +
                           static_cast<int64_t>(m_geometry.Frame());
    for (CArDeclickState& pass : m_stream.passes) {
        Advance(pass, hops, streamLength);
        streamLength += static_cast<int64_t>(kHopsHeldPerPass * hop);
    }
    m_stream.framed += static_cast<int64_t>(hops.size());

    const std::size_t discarded = std::min(hops.size(), m_stream.toDiscard);
    m_stream.toDiscard -= discarded;
    const std::span<const float> finished = hops.subspan(discarded);
    out.Push(finished);
    m_stream.input.Drop(hops.size());
    return finished.size();
}

/// Replaces each hop by the one that it completes.
void CArDeclickChannel::Advance(CArDeclickState& pass, std::span<float> hops,
                                int64_t streamLength) {
    const std::size_t hop = m_geometry.Hop();
    const std::size_t count = hops.size() / hop;
    pass.input.Push(hops);
    const auto frameLength = static_cast<int64_t>(m_geometry.Frame());
    m_parallel.Run(count, [&](std::size_t k) {
        const int64_t ofStream = streamLength - static_cast<int64_t>(k * hop);
        const auto length = static_cast<std::size_t>(std::clamp<int64_t>(ofStream, 0, frameLength));
        m_repairers[k].RunFrame(pass.input.View().subspan(k * hop, m_geometry.Frame()), m_detection,
                                length);
    });
    pass.input.Drop(hops.size());

    const std::span<float> sum = pass.sum;
    for (std::size_t k = 0; k < count; ++k) {
        const std::span<const double> frame = m_repairers[k].Repaired();
        for (std::size_t t = 0; t < sum.size(); ++t)
            sum[t] = static_cast<float>(sum[t] + m_window[t] * frame[t]);
        std::ranges::copy(sum.first(hop), &hops[k * hop]);
        std::ranges::copy(sum.subspan(hop), sum.begin());
        std::ranges::fill(sum.last(hop), 0.0f);
    }
}

}  // namespace sonavex::declick_ar
