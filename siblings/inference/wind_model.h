#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "siblings/inference/gust_estimator.h"
#include "siblings/inference/model_constants.h"
#include "siblings/inference/noise_models.h"
#include "siblings/inference/speech_pause_share.h"

namespace sonavex::models {

/// Removes wind, which it tells from the programme by its wandering phases, and the rumble of
/// engines and traffic under speech, which it tells by the pauses of the speech.
class WindModel final : public WienerModel {
public:
    WindModel() : WienerModel(kBins) {}

    void ResetState() override {
        WienerModel::ResetState();
        m_speech = 0.0f;
    }

private:
    static constexpr std::size_t kBins = 257;
    // Swept on the tuning half over 0.25 to 0.5 for the music end, 0.1 or 0.2 above it for the
    // speech end: lower lines take more rumble from speech (engines +7.7 dB at 0.25), but also
    // the bass of a song that rests with the rest of its band (one song fell to 4 dB); from 0.4
    // no song falls below what it gives without the reading.
    const PauseShares m_pauses{.music = ModelConstant("wind.pause-music", 0.4),
                               .speech = ModelConstant("wind.pause-speech", 0.6)};
    // A block with fewer live frames, as at the end of a stream, tells too little of its pauses
    // and keeps the reading of the block before.
    static constexpr std::size_t kLeastFramesToRead = kFrames / 2;

    void Observe(std::span<const float> real, std::span<const float> imaginary,
                 std::span<const float> /*powers*/) override {
        m_real = real;
        m_imaginary = imaginary;
    }
    void EstimateNoise(std::span<const float> powers) override {
        const PauseReading<kFrames> pauses = SpeechPauseShare<kFrames, kBins>(powers, m_pauses);
        if (pauses.liveFrames >= kLeastFramesToRead) m_speech = pauses.speech;
        m_gusts.Update(powers, m_real, m_imaginary, m_speech, pauses.quiet);
    }
    std::span<const float> NoisePower(std::size_t frame) override {
        m_gusts.NoisePower(frame, m_noise);
        return m_noise;
    }

    std::span<const float> m_real;
    std::span<const float> m_imaginary;
    float m_speech = 0.0f;
    GustEstimator<kFrames, kBins> m_gusts;
    std::array<float, kBins> m_noise{};
};

}  // namespace sonavex::models
