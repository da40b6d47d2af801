#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace sonavex::companion {

/// Loudness by EBU R 128, in LUFS; silence is minus infinity. The channels are taken to be in their
/// usual layout. Formats must pass IsSupported. Its memory does not grow with the stream.
class LoudnessMeter {
public:
    enum class Reading { kMomentary, kIntegrated };

    LoudnessMeter(Reading reading, std::size_t channels, uint32_t rate);
    ~LoudnessMeter();

    /// What has been integrated so far still counts.
    void ChangeFormat(std::size_t channels, uint32_t rate);
    /// Whole frames of finite samples.
    void Add(std::span<const float> interleaved);
    /// Of the last 400 ms, or gated over everything to within 0.05 LU.
    double Loudness() const;

private:
    struct State;

    void PlaceChannels();

    Reading m_reading;
    std::unique_ptr<State> m_state;
};

}  // namespace sonavex::companion
