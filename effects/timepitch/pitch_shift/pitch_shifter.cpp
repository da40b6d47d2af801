#include "effects/timepitch/pitch_shift/pitch_shifter.h"

#include <algorithm>
#include <cstring>

#include "dsp/scratch.h"
#include "framework/buffer_sizes.h"

namespace sonavex {
namespace {

constexpr std::size_t kBlockMs = 32;
/// More than the filters' delay at any step, in frames of the resampled stream.
constexpr std::size_t kLongestDelayFrames = 64;
/// Enough of the stream's end, mirrored, to push out all that the resampler and the time-scale
/// stage hold at any step.
constexpr std::size_t kMirroredMs = 100;
/// Pieces in which it is given, so that little more than what is held is worked out.
constexpr std::size_t kMirroredChunkMs = 5;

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
    m_resampler.StartStream();
    m_recent.Clear();
    m_owedBytes = 0;
    m_speedHoldsAudio = false;
}

// After a stream that was ended whole, the next one comes out as on a new shifter.
void CPitchShifter::StartStream() {
    m_speed.StartStream();
    m_resampler.Restart();
    m_recent.Clear();
    m_owedBytes = 0;
}

void CPitchShifter::Configure() {
    m_speed.Init(m_format);
    m_speedHoldsAudio = false;
    const auto [numerator, denominator] = kPitchStepRatios[m_step + kMaxStep];
    m_resampler.Init(m_format.nChannels, numerator, denominator, m_format.wBitsPerSample,
                     IsFloatFormat(m_format));
    Retune();
    const std::size_t frameBytes = m_format.nBlockAlign;
    const std::size_t mirroredFrames = m_format.nSamplesPerSec * kMirroredMs / 1000;
    m_recent = BasicRecentFrames<uint8_t>(frameBytes, mirroredFrames);
    m_owedBytes = 0;
    m_longestShiftedBytes = 0;
    m_mirroredChunkBytes =
        std::max<std::size_t>(m_format.nSamplesPerSec * kMirroredChunkMs / 1000, 1) * frameBytes;
    m_mirrored.resize(m_mirroredChunkBytes);
    // Resampled by at most 106/75, with what the resampler finishes of an old step.
    Scratch(m_resampled, m_mirroredChunkBytes * 3 / 2 + (3 + kLongestDelayFrames) * frameBytes);
    // The stages hold less than the mirrored end pushes out; the last chunk may overshoot by its
    // own output.
    m_finished.resize(mirroredFrames * frameBytes + OutputSizeBound(m_mirroredChunkBytes));
}

// Both stages keep what they hold, so that a new step mid-stream loses none of it: the resampler
// first finishes the old ratio.
void CPitchShifter::Retune() {
    const auto [numerator, denominator] = kPitchStepRatios[m_step + kMaxStep];
    m_speed.SetRatio(static_cast<float>(numerator) / static_cast<float>(denominator));
    m_resampler.Retune(numerator, denominator);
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
    // Rounding in the resampler adds up to three frames to a block, and what it finishes of the
    // step before a new one at most its delay; rounding the hop takes up to two frames off the
    // input that a segment stands for.
    const std::size_t frameBytes = m_format.nBlockAlign;
    const std::size_t segmentBytes = m_speed.SegmentSize();
    const std::size_t extraBytes = (3 + kLongestDelayFrames) * frameBytes;
    return ((inBytes + extraBytes) / (segmentBytes - 2 * frameBytes) + 1) * segmentBytes;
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
    in = in.first(in.size() - in.size() % m_format.nBlockAlign);
    m_blockBytes = std::max(m_blockBytes, in.size());
    m_longestShiftedBytes = std::max(m_longestShiftedBytes, in.size());
    m_speedHoldsAudio = true;
    m_recent.Push(in);  // before `out`, which may be the same memory, is written
    const std::size_t written = Shift(in, out);
    m_owedBytes = m_owedBytes + in.size() - std::min(m_owedBytes + in.size(), written);
    return written;
}

void CPitchShifter::Process(std::span<const float> in, SampleQueue& out) {
    Process(AsBytes(in),
            AsWritableBytes(out.Extend(NextOutputSize(in.size_bytes()) / sizeof(float))));
}

std::size_t CPitchShifter::Shift(ByteSpan in, WritableByteSpan out) {
    const WritableByteSpan room = Scratch(m_resampled, m_resampler.NextOutputSize(in.size()));
    const ByteSpan resampled = room.first(m_resampler.Process(in, room));
    return resampled.empty() ? 0 : m_speed.Process(resampled, out);
}

// The stages hold the end of the stream until more input pushes it out. Silence would leave holes
// where the last splices reach past the end; the stream's own last frames, mirrored, do not, and
// what they add beyond the stream's length is cut.
CPitchShifter::Ending CPitchShifter::Finish() {
    if (!IsShifting()) return {{}, true};
    const std::size_t frameBytes = m_format.nBlockAlign;
    // In pieces no longer than the blocks that the stages have seen, whose buffers then suffice.
    const std::size_t chunkBytes =
        std::max(std::min(m_mirroredChunkBytes, m_longestShiftedBytes), frameBytes);
    const uint8_t silence = SilenceByte(SampleTypeOf(m_format));
    // Far more than the stages can hold, in case a splice keeps choosing what it has seen.
    const std::size_t mostBytes = 8 * m_owedBytes + 4 * chunkBytes;
    const std::size_t wantedBytes = std::min(m_owedBytes, m_finished.size());
    std::size_t finishedBytes = 0;
    for (std::size_t fedBytes = 0; finishedBytes < wantedBytes && fedBytes < mostBytes &&
                                   finishedBytes + NextOutputSize(chunkBytes) <= m_finished.size();
         fedBytes += chunkBytes) {
        const WritableByteSpan mirrored = std::span(m_mirrored).first(chunkBytes);
        const std::size_t filled = m_recent.CopyMirrored(fedBytes / frameBytes, mirrored);
        std::ranges::fill(mirrored.subspan(filled * frameBytes), silence);
        finishedBytes += Shift(mirrored, std::span(m_finished).subspan(finishedBytes));
    }
    const std::size_t givenBytes = std::min(finishedBytes, m_owedBytes);
    const bool whole = givenBytes == m_owedBytes;
    StartStream();
    return {std::span(m_finished).first(givenBytes), whole};
}

}  // namespace sonavex
