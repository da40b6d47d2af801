/*
 * Turns a pitch shift and a formant setting into the morpher's semitones and a three-knot
 * frequency warp, and flushes held sound by processing silence.
 */
#include "effects/timepitch/dialog_contour/dialog_contour.h"

#include <algorithm>
#include <array>

namespace sonavex::voice {
namespace {

constexpr std::size_t kHarmonics = 70;
constexpr std::array<float, 1000> kSilence{};

constexpr float kScaleForLowestFormants = 1.2f;
constexpr float kScaleForHighestFormants = 0.85f;

/// The factor on the frequencies at which the envelope is read, for formants that rise by -1..1.
float FormantScale(float rise) {
    // A rise of 1 gives 0.85 and -1 gives 1.2. Reading the envelope at lower frequencies is what
    // moves the formants up.
    return 1.0f -
           rise * (rise < 0.0f ? kScaleForLowestFormants - 1.0f : 1.0f - kScaleForHighestFormants);
}

}  // namespace

DialogContour::DialogContour(uint32_t sampleRate) : VoiceMorpher(sampleRate, kHarmonics) {}

void DialogContour::SetPitch(float semitones, float formantFollow) {
    SetSemitones(semitones);
    // Without a shift the formants stay put. A downward shift flips the sign, so a follow of 0.1
    // gives 0.985 going up and 1.02 going down.
    const float scale =
        semitones == 0.0f ? 1.0f : FormantScale(semitones > 0.0f ? formantFollow : -formantFollow);
    // Read back from the current warp, so the last knot set below must keep this x for the next
    // call.
    const float nyquistHz = Warp().back().x;
    const auto knotAt = [&](float hz) { return Knot{hz, std::min(scale * hz, nyquistHz)}; };
    SetWarp(std::array{knotAt(0.0f), knotAt(nyquistHz / 2.0f), knotAt(nyquistHz)});
}

void DialogContour::DrainSilence(SampleQueue& output) {
    Process(kSilence, output);
}

void DialogContour::DrainSilence(std::span<float> block) {
    m_drained.Clear();
    DrainSilence(m_drained);
    // Pop returns how many samples it delivered, and only the part after them is silenced.
    std::ranges::fill(block.subspan(m_drained.Pop(block)), 0.0f);
}

}  // namespace sonavex::voice
