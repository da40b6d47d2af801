/*
 * Splits a stereo block of magnitudes into a voice common to both channels and a remainder for
 * each. `Run` copies the block, gathers every fourth frame as a tap, and then estimates the voice
 * frame by frame as what rises above a running median of those taps, the bed. `GetOutput` reads
 * the buffers that `Run` filled, so it must come after it.
 */
#include "siblings/inference/voice_separator.h"

#include <algorithm>

#include "platform/numeric/vector_math.h"
#include "siblings/inference/statistics.h"

namespace sonavex::models {
namespace {

constexpr std::size_t kTapSpacing = 4;
constexpr std::size_t kTaps = mb::Inference::kFrames / kTapSpacing;
constexpr std::size_t kReachTaps = 16;
constexpr float kBedMargin = 1.5f;

constexpr float kBinSpacingHz = 44100.0f / 4096.0f;
constexpr float kNoVoiceBelowHz = 100.0f;
constexpr float kAllVoiceFromHz = 160.0f;

}  // namespace

VoiceSeparator::VoiceSeparator()
    : m_vocals(kFrames * kBins), m_taps(kTaps * kBins), m_tapsBefore(kTaps + 1) {
    // Gives both channels a zeroed buffer of the same size as the vocals.
    m_mixture.fill(m_vocals);
    for (std::size_t k = 0; k < kBins; ++k) {
        const float hertz = static_cast<float>(k) * kBinSpacingHz;
        // Bin 9, at 96.9 Hz, gets 0, bin 10, at 107.7 Hz, about 0.13, and bin 15, at 161.5 Hz, the
        // full 1.
        m_bassRamp[k] =
            std::clamp((hertz - kNoVoiceBelowHz) / (kAllVoiceFromHz - kNoVoiceBelowHz), 0.0f, 1.0f);
    }
}

void VoiceSeparator::Run(const float* const* left, const float* const* right) {
    for (std::size_t f = 0; f < kFrames; ++f) {
        std::copy_n(left[f], kBins, Row(m_mixture[0], f, kBins).begin());
        std::copy_n(right[f], kBins, Row(m_mixture[1], f, kBins).begin());
    }
    // All taps must be gathered first, because the bed of a frame also looks at taps after it.
    CollectTaps();
    for (std::size_t f = 0; f < kFrames; ++f) {
        // The bed is renewed at each tap and held for the three frames that follow.
        if (f % kTapSpacing == 0) UpdateBed(f / kTapSpacing);
        EstimateVocals(f);
    }
}

void VoiceSeparator::GetOutput(int32_t channel, float* const* vocals, float* const* accompaniment) {
    for (std::size_t f = 0; f < kFrames; ++f) {
        const std::span<const float> voice = Row(m_vocals, f, kBins);
        // Both channels are given the same voice; just the accompaniment differs.
        std::ranges::copy(voice, vocals[f]);
        numeric::Subtract(Row(m_mixture[channel == 0 ? 0 : 1], f, kBins), voice,
                          {accompaniment[f], kBins});
    }
}

void VoiceSeparator::CollectTaps() {
    for (std::size_t tap = 0; tap < kTaps; ++tap) {
        // Live taps are packed without gaps. A tap that tells nothing does not advance the count,
        // so the next one overwrites its row: if tap 1 is dead, tap 2 goes to row 1.
        const std::span<float> centre = Row(m_taps, m_tapsBefore[tap], kBins);
        std::ranges::transform(Row(m_mixture[0], tap * kTapSpacing, kBins),
                               Row(m_mixture[1], tap * kTapSpacing, kBins), centre.begin(),
                               [](float left, float right) { return std::min(left, right); });
        m_tapsBefore[tap + 1] = m_tapsBefore[tap] + (KeepIfLive(centre) ? 1 : 0);
    }
}

void VoiceSeparator::UpdateBed(std::size_t tap) {
    // Turns a window of up to 16 taps either side into a range of packed rows. Taking the smaller
    // of `tap` and the reach keeps the unsigned subtraction from wrapping near the start. A window
    // without live taps yields an empty table and thus a bed of zeros.
    const std::size_t first = m_tapsBefore[tap - std::min(tap, kReachTaps)];
    const std::size_t end = m_tapsBefore[std::min(tap + kReachTaps + 1, kTaps)];
    ColumnQuantiles(std::span(m_taps).subspan(first * kBins, (end - first) * kBins), 0.5f, m_bed);
}

void VoiceSeparator::EstimateVocals(std::size_t frame) {
    const std::span<const float> left = Row(m_mixture[0], frame, kBins);
    const std::span<const float> right = Row(m_mixture[1], frame, kBins);
    const std::span<float> vocals = Row(m_vocals, frame, kBins);
    for (std::size_t k = 0; k < kBins; ++k) {
        const float power = left[k] * left[k] + right[k] * right[k];
        // 1 for equal channels and 0 when one is silent. Its fourth power below punishes
        // imbalance: a channel at half the other gives 0.8, which becomes about 0.41.
        const float likeness = power > 0.0f ? 2.0f * left[k] * right[k] / power : 0.0f;
        // With channels at 4 and 3 and a bed of 1, the excess is 3 - 1.5 = 1.5; anything under the
        // raised bed gives no voice.
        const float excess = std::max(std::min(left[k], right[k]) - kBedMargin * m_bed[k], 0.0f);
        vocals[k] = excess * (likeness * likeness) * (likeness * likeness) * m_bassRamp[k];
    }
}

}  // namespace sonavex::models
