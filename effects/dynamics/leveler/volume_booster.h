#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/com_ptr.h"
#include "sonavex/companions/leveler_engine.h"
#include "sonavex/companions/leveling_object.h"

namespace sonavex::leveler {

/// Applies the engine's gains through the gain stage of the leveling object.
class VolumeBoosterImp final : public VolumeBooster {
public:
    /// Must come before the engine's calls. False when there is no object, or it has no stage.
    bool Attach(ComPtr<ILevelingObject> object);

    void Init(uint32_t channels, uint32_t sampleRate) override;
    void Apply(float gainDb, uint32_t frames, const float* const* in, float* const* out) override;

private:
    ComPtr<ILevelingObject> m_object;
    IGainStage* m_stage = nullptr;
    std::vector<float> m_interleaved;
    uint32_t m_channelMask = 0;
    uint32_t m_channels = 0;
};

}  // namespace sonavex::leveler
