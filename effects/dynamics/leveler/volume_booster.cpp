/*
 * Lets the engine, which works on separate channel planes, use a gain stage that takes interleaved
 * samples. Attach finds the stage, Init configures it for the format, and Apply interleaves the
 * planes, has the stage work in place and splits the result again. Init and Apply use the stage
 * without a check, so Attach must have returned true.
 */
#include "effects/dynamics/leveler/volume_booster.h"

#include <array>
#include <bit>
#include <utility>

#include "dsp/format_check.h"
#include "dsp/pcm.h"
#include "dsp/scratch.h"
#include "dsp/speakers.h"

namespace sonavex::leveler {
namespace {

constexpr uint32_t kFloatBits = 32;

/// An odd number of channels goes through the stage as one long mono signal.
uint32_t ChannelMaskFor(uint32_t channels) {
    const bool isStandard = channels == 2 || channels == 4 || channels == 6 || channels == 8;
    return StandardSpeakerMask(isStandard ? channels : 1);
}

}  // namespace

bool VolumeBoosterImp::Attach(ComPtr<ILevelingObject> object) {
    // The object is kept for as long as the plain pointer to its stage is in use.
    m_object = std::move(object);
    m_stage = m_object ? m_object->GetGainStage() : nullptr;
    return m_stage != nullptr;
}

void VolumeBoosterImp::Init(uint32_t channels, uint32_t sampleRate) {
    m_stage->End();
    m_channels = channels;
    m_channelMask = ChannelMaskFor(channels);
    m_stage->Configure(m_channelMask, sampleRate, kFloatBits);
}

void VolumeBoosterImp::Apply(float gainDb, uint32_t frames, const float* const* in,
                             float* const* out) {
    std::array<const uint8_t*, kMaxChannels> inPlanes{};
    std::array<uint8_t*, kMaxChannels> outPlanes{};
    for (uint32_t c = 0; c < m_channels; ++c) {
        inPlanes[c] = reinterpret_cast<const uint8_t*>(in[c]);
        outPlanes[c] = reinterpret_cast<uint8_t*>(out[c]);
    }
    const uint32_t samples = frames * m_channels;
    uint8_t* const block = AsWritableBytes(Scratch(m_interleaved, samples)).data();

    m_stage->SetGain(m_channelMask, gainDb);
    // The input is copied in full before any output is written, so `in` and `out` may name the
    // same planes.
    InterleavePlanes({inPlanes.data(), m_channels}, sizeof(float), frames, block);
    // The stage counts frames by its own mask. For 480 frames, 2 channels give 960 / 2 = 480,
    // while 3 channels pass as mono and give 1440.
    m_stage->Apply(block, block, samples / std::popcount(m_channelMask));
    DeinterleavePlanes(block, sizeof(float), frames, {outPlanes.data(), m_channels});
}

}  // namespace sonavex::leveler
