#include "effects/timepitch/pitch_shift/pitch_shifter.h"

#include <algorithm>
#include <cstring>

#include "dsp/scratch.h"
#include "framework/buffer_sizes.h"

namespace sonavex {
namespace {

constexpr std::size_t kBlockMs = 32;

struct Fraction {
    uint32_t numerator;
    uint32_t denominator;
};

/// Near 2^(step / 12) for steps -6..6, in terms small enough for an exact polyphase filter.
constexpr Fraction kPitchStepRatios[] = {
    {53, 75},   {3, 4},     {119, 150}, {101, 120}, {107, 120}, {283, 300}, {1, 1},
    {106, 100}, {202, 180}, {214, 180}, {126, 100}, {4, 3},     {106, 75},
};

}  // namespace

bool CPitchShifter::Accepts(const AudioFormat& format) {
    return IsWellFormed(format) && format.nSamplesPerSec >= CMySpeed::kLowestRate;
}

void CPitchShifter::Initialize(const AudioFormat& format) {
    if (!Accepts(format)) return;
    m_format = format;
    m_blockBytes = format.nSamplesPerSec * kBlockMs / 1000 * format.nBlockAlign;
    Configure();
}

HRESULT CPitchShifter::SetParam(int32_t step) {
    if (step < -kMaxStep || step > kMaxStep) return E_FAIL;
    if (step == m_step) return S_OK;
    m_step = step;
    if (HasFormat()) Retune();
    return S_OK;
}

void CPitchShifter::Reset() {
    m_speed.Reset();
    m_speedHoldsAudio = false;
}

void CPitchShifter::Configure() {
    m_speed.Init(m_format);
    m_speedHoldsAudio = false;
    Retune();
}

// The time-scale stage keeps what it holds, so that a new step mid-stream loses none of it.
void CPitchShifter::Retune() {
    const auto [numerator, denominator] = kPitchStepRatios[m_step + kMaxStep];
    m_speed.SetRatio(static_cast<float>(numerator) / static_cast<float>(denominator));

    const bool isFloat = IsFloatFormat(m_format);
    m_resampler.SetInputFormat(m_format.nChannels, numerator, m_format.wBitsPerSample, isFloat);
    m_resampler.SetOutputFormat(m_format.nChannels, denominator, m_format.wBitsPerSample, isFloat);
    m_resampler.Init();
}

void CPitchShifter::GetBufferInfo(uint32_t& inBytes, uint32_t& inAlign) const {
    inBytes = HasFormat() ? BlockBytes(m_format, m_blockBytes / m_format.nBlockAlign) : 0;
    inAlign = m_format.nBlockAlign;
}

void CPitchShifter::GetBlockSizes(uint32_t& outBytes, uint32_t& outAlign) const {
    outAlign = m_format.nBlockAlign;
    outBytes = HasFormat() ? BlockBytes(m_format, OutputSizeBound(m_blockBytes) / outAlign) : 0;
}

std::size_t CPitchShifter::OutputSizeBound(std::size_t inBytes) const {
    if (!HasFormat()) return inBytes;
    // Rounding in the resampler adds up to three frames to a block, and rounding the hop takes up
    // to two off the input that a segment stands for.
    const std::size_t frameBytes = m_format.nBlockAlign;
    const std::size_t segmentBytes = m_speed.SegmentSize();
    return ((inBytes + 3 * frameBytes) / (segmentBytes - 2 * frameBytes) + 1) * segmentBytes;
}

std::size_t CPitchShifter::NextOutputSize(std::size_t inBytes) const {
    return IsShifting() ? m_speed.NextOutputSize(m_resampler.NextOutputSize(inBytes)) : inBytes;
}

std::size_t CPitchShifter::Process(ByteSpan in, WritableByteSpan out) {
    if (in.empty()) return 0;
    if (!IsShifting()) {
        std::memmove(out.first(in.size()).data(), in.data(), in.size());
        return in.size();
    }
    m_blockBytes = std::max(m_blockBytes, in.size() - in.size() % m_format.nBlockAlign);
    m_speedHoldsAudio = true;
    const WritableByteSpan room = Scratch(m_resampled, m_resampler.OutputSizeBound(in.size()));
    const ByteSpan resampled = room.first(m_resampler.Process(in, room));
    return resampled.empty() ? 0 : m_speed.Process(resampled, out);
}

void CPitchShifter::Process(std::span<const float> in, SampleQueue& out) {
    Process(AsBytes(in),
            AsWritableBytes(out.Extend(NextOutputSize(in.size_bytes()) / sizeof(float))));
}

}  // namespace sonavex
