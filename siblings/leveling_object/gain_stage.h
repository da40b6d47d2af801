/*
 * Holds the state of a gain stage between blocks: the format, the running glide and the limiter's
 * release, so that a signal may be split into calls freely.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "dsp/format_check.h"
#include "dsp/pcm.h"
#include "siblings/leveling_object/gain_glide.h"
#include "siblings/leveling_object/peak_limiter.h"
#include "sonavex/companions/leveling_object.h"

namespace sonavex::companion {

class GainStage final : public IGainStage {
public:
    HRESULT Configure(uint32_t channelMask, uint32_t sampleRate, uint32_t bits) override;
    void SetGain(uint32_t channelMask, float gainDb) override;
    void Apply(const uint8_t* in, uint8_t* out, uint32_t frames) override;
    void End() override;

private:
    static constexpr std::size_t kChunkFrames = 256;

    SampleType m_type = SampleType::kFloat;
    std::size_t m_channels = 0;  // none while unconfigured
    std::size_t m_glideFrames = 0;
    // Cleared by Configure and End; while false, the next gain jumps instead of gliding.
    bool m_hasGain = false;
    GainGlide m_glide;
    PeakLimiter m_limiter;
    // Sized for the most channels, so Apply needs no allocation.
    std::array<float, kChunkFrames * kMaxChannels> m_work{};
};

}  // namespace sonavex::companion
