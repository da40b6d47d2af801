#include "effects/neural/common/resampling_engine.h"

#include <algorithm>

#include "platform/numeric/simd.h"

namespace sonavex::neural {
namespace {

/// Long input is taken in chunks, so that it never lies about whole at the internal rate.
constexpr uint32_t kChunksPerBlock = 32;

/// Gives each bin of the side the gain, complex, that the mid's output has over its input. Where
/// the mid is silent the model heard nothing, and the side passes as it is: the term added above
/// and below the ratio makes that gain 1, and is lost in the rounding of any bin louder than some
/// -300 dB. There is no branch, which GCC 12 vectorises wrongly for AVX2.
SONAVEX_HOT_LOOP void FollowGains(std::span<const float> midIn, std::span<const float> midOut,
                                  std::span<const float> sideIn, std::span<float> sideOut) {
    constexpr float kSilence = 1e-30f;
    for (std::size_t k = 0; k < midIn.size() / 2; ++k) {
        const float re = midIn[2 * k];
        const float im = midIn[2 * k + 1];
        const float outRe = midOut[2 * k];
        const float outIm = midOut[2 * k + 1];
        const float scale = 1.0f / (re * re + im * im + kSilence);
        const float gainRe = (outRe * re + outIm * im + kSilence) * scale;
        const float gainIm = (outIm * re - outRe * im) * scale;
        const float sideRe = sideIn[2 * k];
        const float sideIm = sideIn[2 * k + 1];
        sideOut[2 * k] = gainRe * sideRe - gainIm * sideIm;
        sideOut[2 * k + 1] = gainRe * sideIm + gainIm * sideRe;
    }
}

}  // namespace

ResamplingEngine::ResamplingEngine(const BlockLayout& layout, uint32_t streamRate, Side side)
    : m_layout(layout),
      m_mid(layout, streamRate),
      m_spectrum(2 * Bins()),
      m_silence(layout.StreamFramesInPart(streamRate, kChunksPerBlock)) {
    if (side == Side::kCarried) {
        m_side.emplace(layout, streamRate);
        m_sideSpectrum.resize(2 * Bins());
    }
    Reset();
}

std::size_t ResamplingEngine::Process(std::span<const float> in, std::span<float> out,
                                      std::span<const float> side, std::span<float> sideOut) {
    const std::size_t chunk = m_silence.size();
    for (std::size_t done = 0; done < in.size(); done += chunk) {
        const std::size_t count = std::min(chunk, in.size() - done);
        TakeIn(in.subspan(done, count),
               side.empty() ? std::span(m_silence).first(count) : side.subspan(done, count));
    }
    m_heldBack += in.size();
    return GiveOut(out, sideOut);
}

std::size_t ResamplingEngine::Drain(std::span<float> out, std::span<float> sideOut) {
    if (m_heldBack == 0) return 0;
    std::size_t written = GiveOut(out, sideOut);
    while (written < out.size() && m_heldBack > 0) {
        TakeIn(m_silence, m_silence);
        written +=
            GiveOut(out.subspan(written), sideOut.empty() ? sideOut : sideOut.subspan(written));
    }
    if (m_heldBack == 0) Reset();
    return written;
}

void ResamplingEngine::Reset() {
    m_mid.Reset();
    m_mid.ClearGathered(m_layout.contextFrames);
    if (m_side) {
        m_side->Reset();
        m_side->ClearGathered(m_layout.contextFrames);
    }
    m_gathered = m_layout.contextFrames;
    m_nextFrame = m_endFrame = 0;
    m_heldBack = 0;
}

void ResamplingEngine::TakeIn(std::span<const float> in, std::span<const float> side) {
    m_mid.TakeIn(in);
    if (m_side) m_side->TakeIn(side);
    while (m_mid.HasFrame()) {
        m_mid.Gather(m_gathered);
        if (m_side) m_side->Gather(m_gathered);
        if (++m_gathered == m_layout.framesPerBlock) CompleteBlock();
    }
}

void ResamplingEngine::CompleteBlock() {
    while (HasUnfinishedFrames()) SynthesiseFrame();
    m_gathered = 2 * m_layout.contextFrames;
    m_mid.FinishBlock(m_gathered);
    if (m_side) m_side->FinishBlock(m_gathered);

    RunModel(m_mid.Block());
    m_nextFrame = m_layout.contextFrames;
    m_endFrame = m_layout.framesPerBlock - m_layout.contextFrames;
}

void ResamplingEngine::SynthesiseFrame() {
    const std::size_t frame = m_nextFrame++;
    const std::span<const float> midIn = m_mid.Block()[frame];
    FinishFrame(frame, midIn, m_spectrum);
    if (m_side) {
        FollowGains(midIn, m_spectrum, m_side->Block()[frame], m_sideSpectrum);
        m_side->Synthesise(m_sideSpectrum);
    }
    m_mid.Synthesise(m_spectrum);
}

std::size_t ResamplingEngine::GiveOut(std::span<float> out, std::span<float> sideOut) {
    out = out.first(std::min(out.size(), m_heldBack));
    while (m_mid.Ready().Size() < out.size() && HasUnfinishedFrames()) SynthesiseFrame();
    const std::size_t written = m_mid.Ready().Pop(out);
    if (m_side) {
        // The side is always as far as the mid.
        if (sideOut.empty()) {
            m_side->Ready().Drop(written);
        } else {
            m_side->Ready().Pop(sideOut.first(written));
        }
    }
    m_heldBack -= written;
    return written;
}

}  // namespace sonavex::neural
