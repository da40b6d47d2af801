#include "framework/builtin/speed_ramp.h"

#include <algorithm>
#include <cmath>

#include "dsp/scratch.h"

namespace sonavex {
namespace {

constexpr std::size_t kMaxBlockSeconds = 2;
/// Fades and seams take a tenth of a block.
constexpr std::size_t kEdgeDivisor = 10;

}  // namespace

HRESULT CSpeedRamp::SetInputType(const AudioFormat& format) {
    if (!HasKnownTag(format) || IsFloatFormat(format)) return VFW_E_TYPE_NOT_ACCEPTED;
    if (!IsWellFormed(format, 2) ||
        (format.wBitsPerSample == 32 && format.wValidBitsPerSample != 24))
        return E_INVALIDARG;
    m_format = format;
    m_reverse.SetInputType(format);
    m_fade.Initialize(format);
    m_previousRatio = 0.0;
    m_held.clear();
    m_output.Clear();
    return S_OK;
}

BlockResult CSpeedRamp::Process(ByteSpan in, WritableByteSpan out) {
    const std::size_t frameBytes = m_format.nBlockAlign;
    if (frameBytes == 0) return BlockResult::Failure(E_FAIL);
    const std::size_t roomFrames = out.size() / frameBytes;
    const std::size_t longest = std::max(in.size() / frameBytes, roomFrames);
    if (in.size() % frameBytes != 0 || roomFrames == 0 ||
        longest > kMaxBlockSeconds * m_format.nSamplesPerSec) {
        return BlockResult::Failure(E_INVALIDARG);
    }

    if (m_ends) {
        FinishStream();
    } else if (!in.empty()) {
        TakeBlock(in, roomFrames);
    }
    return BlockResult::Produced(m_output.Pop(out.first(roomFrames * frameBytes)));
}

void CSpeedRamp::TakeBlock(ByteSpan in, std::size_t roomFrames) {
    if (m_reverses) {
        const WritableByteSpan reversed = Scratch(m_reversed, in.size());
        m_reverse.Process(in, reversed);
        in = reversed;
    }
    const std::size_t frames = in.size() / m_format.nBlockAlign;
    m_current.resize(frames * m_format.nChannels);
    DecodeSamples(SampleTypeOf(m_format), in, m_current);

    const double ratio = static_cast<double>(frames) / static_cast<double>(roomFrames);
    Read(m_current, ratio, ratio, m_work);
    Read(m_work, m_previousRatio / ratio, 1.0, m_current);
    m_previousRatio = ratio;

    const bool isFirst = m_held.empty();
    if (!isFirst) {
        SmoothSeam(m_held, m_current);
        ReleaseHeldBlock(false);
    }
    m_held.swap(m_current);
    m_heldIsFirst = isFirst;
}

void CSpeedRamp::FinishStream() {
    if (!m_held.empty()) {
        Read(m_held, 1.0, 0.0, m_work);
        m_held.swap(m_work);
        ReleaseHeldBlock(true);
    }
    m_held.clear();
    m_previousRatio = 0.0;
    m_ends = false;
}

void CSpeedRamp::Read(const Block& source, double firstSpeed, double lastSpeed,
                      Block& result) const {
    const std::size_t channels = m_format.nChannels;
    const std::size_t sourceFrames = source.size() / channels;
    const double length = std::max(
        1.0, std::round(2.0 * static_cast<double>(sourceFrames) / (firstSpeed + lastSpeed)));
    result.resize(static_cast<std::size_t>(length) * channels);
    for (std::size_t i = 0; i < result.size() / channels; ++i) {
        const auto time = static_cast<double>(i);
        const double position =
            time * (firstSpeed + 0.5 * (lastSpeed - firstSpeed) * time / length);
        const std::size_t before = std::min(static_cast<std::size_t>(position), sourceFrames - 1);
        const std::size_t after = std::min(before + 1, sourceFrames - 1);
        const auto fraction = static_cast<float>(position - std::floor(position));
        for (std::size_t c = 0; c < channels; ++c) {
            result[i * channels + c] =
                std::lerp(source[before * channels + c], source[after * channels + c], fraction);
        }
    }
}

void CSpeedRamp::SmoothSeam(Block& earlier, Block& later) const {
    const std::size_t channels = m_format.nChannels;
    for (std::size_t c = 0; c < channels; ++c) {
        // Both edges are walked away from the seam.
        struct Edge {
            float* seam;
            std::ptrdiff_t stride;
            std::ptrdiff_t frames;
        };
        const auto stride = static_cast<std::ptrdiff_t>(channels);
        const auto tenthOf = [channels](const Block& block) {
            return static_cast<std::ptrdiff_t>(
                std::max<std::size_t>(block.size() / channels / kEdgeDivisor, 1));
        };
        const Edge edges[] = {{&earlier[earlier.size() - channels + c], -stride, tenthOf(earlier)},
                              {&later[c], stride, tenthOf(later)}};

        float meeting = 0.0f;
        for (const Edge& edge : edges) {
            for (std::ptrdiff_t i = 0; i < edge.frames; ++i)
                meeting += 0.5f * edge.seam[i * edge.stride] / static_cast<float>(edge.frames);
        }
        for (const Edge& edge : edges) {
            for (std::ptrdiff_t i = 0; i < edge.frames; ++i) {
                float& sample = edge.seam[i * edge.stride];
                sample = std::lerp(meeting, sample,
                                   static_cast<float>(i) / static_cast<float>(edge.frames));
            }
        }
    }
}

void CSpeedRamp::ReleaseHeldBlock(bool isLast) {
    const std::size_t frames = m_held.size() / m_format.nChannels;
    const WritableByteSpan bytes = m_output.Extend(frames * m_format.nBlockAlign);
    EncodeSamples(SampleTypeOf(m_format), m_held, bytes);
    const std::size_t edgeBytes = frames / kEdgeDivisor * m_format.nBlockAlign;
    if (m_heldIsFirst) Fade(bytes.first(edgeBytes), {0, 100});
    if (isLast) Fade(bytes.last(edgeBytes), {100, 0});
}

void CSpeedRamp::Fade(WritableByteSpan bytes, CSignalGenerator::Fade gains) {
    m_fade.FadeGains() = gains;
    m_fade.SetLength(bytes.size());
    m_fade.Generate(bytes, bytes);
}

}  // namespace sonavex
