/*
 * Softens pops in two ways: by limiting each bin against the mean of its recent magnitudes, or by
 * holding back the frames of a pop until one after it shows what level to return to. Held frames
 * go out before the current one, so the overlap-add receives them in time order.
 */
#include "effects/restoration/deplosive/de_plosive_variants.h"

#include <algorithm>

namespace sonavex::deplosive {
namespace {

constexpr std::size_t kMaxHeldFrames = 10;

}  // namespace

bool DePlosiveMovAvgBin::RememberAndDetect(std::span<const float> magnitudes) {
    for (std::size_t bin = 0; bin < m_histories.size(); ++bin) {
        // The shift returns the last slot, so the newest magnitude lands there and the oldest
        // drops out.
        History& history = m_histories[bin];
        *std::shift_left(history.begin(), history.end(), 1) = magnitudes[bin];
    }
    return Detect(magnitudes);
}

/// A strength of 50 limits a bin to its mean, and one of 100 to a quarter of that.
void DePlosiveMovAvgBin::AttenuateFrame(std::span<float> magnitudes) {
    for (std::size_t bin = 0; bin < m_histories.size(); ++bin) {
        const History& history = m_histories[bin];
        const float mean = static_cast<float>(numeric::Sum(history)) / history.size();
        float& magnitude = magnitudes[bin];
        // With a magnitude of 8 and a mean of 4, a strength of 25 gives a limit of 6, and one of
        // 75 gives 2.5.
        const float limit = m_strength < 50.0f
                                ? magnitude + m_strength * (mean - magnitude) / 50.0f
                                : mean * (1.0f - (m_strength - 50.0f) * 0.75f / 50.0f);
        // A bin already under its limit is never raised.
        magnitude = std::min(magnitude, limit);
    }
}

void DePlosiveLookAhead::Process(std::span<const float> in, SampleQueue& out) {
    m_framer.Push(in);
    for (auto frame = m_framer.NextFrame(); !frame.empty(); frame = m_framer.NextFrame()) {
        m_fft.Forward(frame, m_current);
        // Detect stands first so that it sees each frame, even when the hold is full. The eleventh
        // frame of a long pop then closes it and serves as the frame after.
        if (Detect(m_current.magnitudes) && m_held.size() < kMaxHeldFrames) {
            m_held.push_back(m_current);
            continue;
        }
        EndPlosive();
        if (!m_held.empty()) BridgeHeldFrames();
        ReleaseHeldFrames(out);
        m_framer.OverlapAdd(m_fft.Inverse(m_current), out);
        m_magnitudesBefore = m_current.magnitudes;
    }
}

void DePlosiveLookAhead::BridgeHeldFrames() {
    for (std::size_t bin = 1; bin <= m_cutoffBin; ++bin) {
        const float after = m_current.magnitudes[bin];
        // The first held frame decides for them all: with 2 before, 10 in it and 4 after, the bin
        // becomes 3 in each held frame.
        if (after != 0.0f && m_held.front().magnitudes[bin] <= after) continue;
        for (Spectrum& held : m_held)
            held.magnitudes[bin] = 0.5f * (m_magnitudesBefore[bin] + after);
    }
    for (Spectrum& held : m_held) held.ApplyMagnitudes();
}

void DePlosiveLookAhead::ReleaseHeldFrames(SampleQueue& out) {
    for (const Spectrum& held : m_held) m_framer.OverlapAdd(m_fft.Inverse(held), out);
    m_held.clear();
}

void DePlosiveLookAhead::Flush(SampleQueue& out) {
    // Must precede the base call, whose Reset discards held frames. They go out unbridged, as no
    // later frame exists.
    ReleaseHeldFrames(out);
    DePlosive::Flush(out);
}

void DePlosiveLookAhead::Reset() {
    DePlosive::Reset();
    m_held.clear();
}

}  // namespace sonavex::deplosive
