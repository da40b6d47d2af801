/*
 * Splits a block into its harmonic and percussive parts, shifts both at the same time on two
 * workers, and adds up what both have ready. The paths share no member that either changes, so
 * they need no lock, but the split must be finished before they start and the sum taken after they
 * end.
 */
#include "effects/timepitch/pitch_shift_v2/pitch_shift_channel.h"

#include <algorithm>
#include <bit>

#include "platform/numeric/vector_math.h"

namespace sonavex {
namespace {

enum Path : std::size_t { kHarmonicPath, kPercussivePath, kPathCount };

constexpr std::size_t kWsolaWindowAt44k = 1024;

CWsolaStretcher MakeWsola(uint32_t sampleRate) {
    // At 44.1 kHz the window is 1024 samples, with a hop of 512 and a tolerance of 128; at 48 kHz
    // 1114 rounds up to 2048.
    const std::size_t window = std::bit_ceil(sampleRate * kWsolaWindowAt44k / 44100);
    return {window, window / 2, window / 8, 1.0f};
}

}  // namespace

CPitchShiftChannel::CPitchShiftChannel(uint32_t sampleRate)
    : m_splitter(sampleRate), m_stretcher(sampleRate, 1, {}), m_wsola(MakeWsola(sampleRate)) {
    m_pathWorkers.SetChannels(kPathCount);
}

void CPitchShiftChannel::SetPitchScale(double scale) {
    m_stretcher.SetPitchScale(scale);
    m_wsola.SetScale(static_cast<float>(scale));
    // Undoes the change of length: at scale 2, 1000 samples are stretched to about 2000 and
    // resampled to about 1000, an octave up.
    m_resampler.SetRatio(static_cast<float>(1.0 / scale));
}

void CPitchShiftChannel::Process(std::span<const float> in, SampleQueue& out) {
    while (!in.empty()) {
        const std::size_t frames = std::min(in.size(), kBlockFrames);
        m_harmonic.Clear();
        m_percussive.Clear();
        m_splitter.Process(in.first(frames), m_harmonic, m_percussive);
        in = in.subspan(frames);
        if (m_harmonic.Empty()) continue;

        m_pathWorkers.ForEachChannel([this](std::size_t path) {
            path == kHarmonicPath ? ShiftHarmonic() : ShiftPercussive();
        });
        Recombine(out);
    }
}

void CPitchShiftChannel::ShiftHarmonic() {
    m_stretcher.ProcessMono(m_harmonic.View());
}

void CPitchShiftChannel::ShiftPercussive() {
    m_stretchedPercussive.Clear();
    m_wsola.Process(m_percussive.View(), m_stretchedPercussive);
    m_resampler.Process(m_stretchedPercussive.View(), m_shiftedPercussive);
}

// The two paths have different delays; the quicker one's surplus waits.
void CPitchShiftChannel::Recombine(SampleQueue& out) {
    const std::size_t frames = std::min(m_stretcher.Available(), m_shiftedPercussive.Size());
    numeric::Add(m_stretcher.Output(0), m_shiftedPercussive.View(), out.Extend(frames));
    m_stretcher.Drop(frames);
    m_shiftedPercussive.Drop(frames);
}

// The queues left out here are cleared before each use; the shifted percussive part is the one
// that carries samples from block to block.
void CPitchShiftChannel::Reset() {
    m_splitter.Reset();
    m_stretcher.Reset();
    m_wsola.Reset();
    m_resampler.Reset();
    m_shiftedPercussive.Clear();
}

}  // namespace sonavex
