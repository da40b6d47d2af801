#include "effects/restoration/declick_ar/ar2_declick.h"

#include <algorithm>

#include "platform/numeric/windows.h"

namespace sonavex::declick_ar {
namespace {

constexpr std::size_t kHopsHeldPerPass = 3;
constexpr float kWindowOverlapSum = 4 * 0.54f;

/// Below this order, waking the helpers costs about as much as they save.
constexpr std::size_t kLowestOrderToFork = 300;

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
    if (order != m_geometry.order) SetOrder(order);
    for (CArDeclickState& pass : m_stream.passes) {
        pass.input.Clear();
        pass.input.PushZeros(kHopsHeldPerPass * m_geometry.Hop());
        pass.sum.assign(m_geometry.Frame(), 0.0f);
    }
    m_stream.warmUpHops = kHopsHeldPerPass * m_stream.passes.size();
}

void CArDeclickChannel::SetOrder(std::size_t order) {
    m_geometry = {order};
    m_window = numeric::HammingWindow(m_geometry.Frame(), numeric::WindowForm::kPeriodic);
    for (float& weight : m_window) weight /= kWindowOverlapSum;
    m_repairers.assign(order < kLowestOrderToFork ? 1 : m_threads, FrameRepairer(m_geometry));
}

void CArDeclickChannel::Process(std::span<const float> in, SampleQueue& out) {
    m_stream.input.Push(in);
    m_stream.pending += std::ssize(in);
    while (const std::size_t ready = m_stream.input.Size() / m_geometry.Hop()) {
        m_stream.pending -=
            static_cast<int64_t>(ProcessFrames(std::min(ready, m_repairers.size()), out));
    }
}

void CArDeclickChannel::Flush(SampleQueue& out) {
    if (m_stream.pending <= 0) return;
    m_stream.input.PushZeros(m_geometry.Hop());
    const auto written = static_cast<int64_t>(ProcessFrames(1, out));
    const int64_t ofStream = std::min(written, m_stream.pending);
    out.DropBack(written - ofStream);
    m_stream.pending -= ofStream;
}

/// Sends `count` hops of input through both passes and returns the number of samples appended.
std::size_t CArDeclickChannel::ProcessFrames(std::size_t count, SampleQueue& out) {
    const std::span<float> hops = m_stream.input.View().first(count * m_geometry.Hop());
    for (CArDeclickState& pass : m_stream.passes) Advance(pass, hops);

    const std::size_t discarded = std::min(count, m_stream.warmUpHops);
    m_stream.warmUpHops -= discarded;
    const std::span<const float> finished = hops.subspan(discarded * m_geometry.Hop());
    out.Push(finished);
    m_stream.input.Drop(hops.size());
    return finished.size();
}

/// Replaces each hop by the one that it completes.
void CArDeclickChannel::Advance(CArDeclickState& pass, std::span<float> hops) {
    const std::size_t hop = m_geometry.Hop();
    const std::size_t count = hops.size() / hop;
    pass.input.Push(hops);
    m_parallel.Run(count, [&](std::size_t k) {
        m_repairers[k].RunFrame(pass.input.View().subspan(k * hop, m_geometry.Frame()),
                                m_detection);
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
