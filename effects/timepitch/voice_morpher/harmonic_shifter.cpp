#include "effects/timepitch/voice_morpher/harmonic_shifter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/decibels.h"
#include "effects/timepitch/voice_morpher/frame_size.h"
#include "effects/timepitch/voice_morpher/zero_phase_spectrum.h"

namespace sonavex::voice {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr double kLoudnessSeconds = 0.1;
constexpr Harmonic kMissing{0, 0.0f, kFloorDb, 0.0f};

/// Into 0..modulus.
float WrapModulo(float value, float modulus) {
    return value - std::floor(value / modulus) * modulus;
}

Harmonic HarmonicNumber(std::span<const Harmonic> harmonics, std::size_t number) {
    const auto found = std::ranges::lower_bound(harmonics, number, {}, &Harmonic::number);
    return found != harmonics.end() && found->number == number ? *found : kMissing;
}

}  // namespace

HarmonicShifter::HarmonicShifter(uint32_t sampleRate, std::size_t hop, std::size_t maxHarmonics,
                                 float startPhase)
    : m_sampleRate(static_cast<float>(sampleRate)),
      m_hopSeconds(static_cast<float>(hop) / m_sampleRate),
      m_maxHarmonics(maxHarmonics),
      m_startPhase(startPhase),
      m_loudness(FramesIn(kLoudnessSeconds, sampleRate) / hop),
      m_fundamentalPhase(startPhase) {
    m_envelope.reserve(maxHarmonics + 2);
    m_shifted.reserve(maxHarmonics);
    m_warpedHz.reserve(maxHarmonics);
}

std::span<const Harmonic> HarmonicShifter::Shift(std::span<const Harmonic> harmonics,
                                                 float pitchRatio, std::span<const Knot> warp) {
    m_shifted.clear();
    for (Harmonic harmonic : harmonics) {
        harmonic.frequencyHz *= pitchRatio;
        if (harmonic.frequencyHz <= m_sampleRate / 2.0f) m_shifted.push_back(harmonic);
    }
    TraceEnvelope(harmonics);
    ReadLevels(warp);
    MatchLoudness(harmonics);
    AdvancePhases();
    return m_shifted;
}

void HarmonicShifter::TraceEnvelope(std::span<const Harmonic> harmonics) {
    m_envelope.assign({{0.0f, HarmonicNumber(harmonics, 1).levelDb}});
    for (const Harmonic& harmonic : harmonics)
        m_envelope.push_back({harmonic.frequencyHz, harmonic.levelDb});
    m_envelope.push_back({m_sampleRate, HarmonicNumber(harmonics, m_maxHarmonics).levelDb});
}

void HarmonicShifter::ReadLevels(std::span<const Knot> warp) {
    PolylineReader warpReader(warp);
    PolylineReader envelopeReader(m_envelope);
    m_warpedHz.clear();
    for (Harmonic& harmonic : m_shifted) {
        m_warpedHz.push_back(warpReader.InterpolateLinear(harmonic.frequencyHz));
        harmonic.levelDb = envelopeReader.InterpolateLinear(m_warpedHz.back());
    }
}

void HarmonicShifter::MatchLoudness(std::span<const Harmonic> harmonics) {
    std::shift_left(m_loudness.begin(), m_loudness.end(), 1);
    Loudness& now = m_loudness.back() = {};
    for (const Harmonic& harmonic : harmonics) now.input += DbToGain(harmonic.levelDb);
    for (std::size_t i = 0; i < m_shifted.size(); ++i) {
        if (IsInBand(m_warpedHz[i])) now.output += DbToGain(m_shifted[i].levelDb);
    }

    // A running sum would keep the rounding of loud passages through the quiet ones.
    Loudness recent{};
    for (const Loudness& frame : m_loudness) {
        recent.input += frame.input;
        recent.output += frame.output;
    }
    if (recent.input <= 0.0f || recent.output <= 0.0f) return;

    const float gainDb = GainToDb(recent.input / recent.output);
    for (std::size_t i = 0; i < m_shifted.size(); ++i) {
        if (IsInBand(m_warpedHz[i])) m_shifted[i].levelDb += gainDb;
    }
}

void HarmonicShifter::AdvancePhases() {
    const Harmonic fundamental = HarmonicNumber(m_shifted, 1);
    const float advance = kPi * (m_lastFundamentalHz + fundamental.frequencyHz) * m_hopSeconds;
    m_fundamentalPhase = WrapModulo(m_fundamentalPhase + advance, 2.0f * kPi);
    m_lastFundamentalHz = fundamental.frequencyHz;

    // Only the fundamental runs freely. The others keep their place relative to it.
    const float turn = m_fundamentalPhase - WrapModulo(fundamental.phase, 2.0f * kPi);
    for (Harmonic& harmonic : m_shifted)
        harmonic.phase += static_cast<float>(harmonic.number) * turn;
}

void HarmonicShifter::Reset() {
    std::ranges::fill(m_loudness, Loudness{});
    m_fundamentalPhase = m_startPhase;
    m_lastFundamentalHz = 0.0f;
}

}  // namespace sonavex::voice
