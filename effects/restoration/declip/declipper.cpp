#include "effects/restoration/declip/declipper.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/numeric/vector_math.h"

namespace sonavex::declip {
namespace {

// Samples within this share of the clip level count as clipped. A share, not a fixed distance, so
// that a quiet recording is read as a loud one would be.
constexpr float kThresholdMargin = 0.01f;

struct FrameSizeRow {
    int64_t rate;
    std::size_t frameSize;
};

constexpr FrameSizeRow kFrameSizes[] = {
    {6000, 256},   {8000, 512},    {11025, 512},   {16000, 1024}, {22050, 1024},
    {32000, 1536}, {44100, 2048},  {48000, 2048},  {64000, 3072}, {88200, 4096},
    {96000, 4096}, {176400, 6144}, {192000, 6144},
};

std::size_t FrameSizeFor(uint32_t sampleRate) {
    const auto distance = [=](const FrameSizeRow& row) { return std::abs(row.rate - sampleRate); };
    return std::ranges::min(kFrameSizes, {}, distance).frameSize;
}

void ShiftOut(std::span<float> sum, std::size_t count) {
    std::ranges::copy(sum.subspan(count), sum.begin());
    std::ranges::fill(sum.last(count), 0.0f);
}

}  // namespace

CDeclipper::CDeclipper(uint32_t sampleRate)
    : m_restorer(FrameSizeFor(sampleRate)),
      m_frame(GetFrameSize()),
      m_window(GetFrameSize()),
      m_overlapSum(GetFrameSize()),
      m_windowSum(GetFrameSize()) {
    const auto step = static_cast<float>(std::numbers::pi / static_cast<double>(m_window.size()));
    for (std::size_t i = 0; i < m_window.size(); ++i)
        m_window[i] = std::sin((static_cast<float>(i) + 0.5f) * step);
    SetThresholdDb(0.0f);
}

void CDeclipper::SetThresholdDb(float thresholdDb) {
    m_thresholdDb = thresholdDb;
    const double clipLevel = std::pow(10.0, thresholdDb / 20.0f);
    m_clipLevel = static_cast<float>(clipLevel);
    m_threshold = static_cast<float>(clipLevel - kThresholdMargin * clipLevel);
}

void CDeclipper::Process(std::span<const float> in, SampleQueue& out) {
    // A long block is taken in pieces, so that the queue stays short.
    while (!in.empty()) {
        const std::size_t count = std::min(in.size(), GetFrameSize() - m_input.Size());
        m_input.Push(in.first(count));
        in = in.subspan(count);
        if (m_input.Size() == GetFrameSize()) StepFrame(out);
    }
}

void CDeclipper::Flush(SampleQueue& out) {
    for (std::size_t left = m_input.Size(); left > 0;) {
        m_input.PushZeros(GetFrameSize() - m_input.Size());
        StepFrame(out);
        const std::size_t ofStream = std::min(left, GetHop());
        out.DropBack(GetHop() - ofStream);
        left -= ofStream;
    }
    Reset();
}

void CDeclipper::Reset() {
    m_input.Clear();
    std::ranges::fill(m_overlapSum, 0.0f);
    std::ranges::fill(m_windowSum, 0.0f);
}

/// Each output sample is the window-weighted mean of the frames that cover it.
void CDeclipper::StepFrame(SampleQueue& out) {
    std::ranges::copy(m_input.View(), m_frame.begin());
    m_input.Drop(GetHop());
    m_restorer.Restore(m_frame, m_threshold, m_clipLevel);

    numeric::AddProduct(m_frame, m_window, m_overlapSum);
    numeric::Add(m_windowSum, m_window, m_windowSum);
    numeric::Divide(m_overlapSum, m_windowSum, out.Extend(GetHop()));
    ShiftOut(m_overlapSum, GetHop());
    ShiftOut(m_windowSum, GetHop());
}

}  // namespace sonavex::declip
