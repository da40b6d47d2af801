/*
 * Switches the voice removal of an effects object on once, at construction, and gives the host no
 * parameters to change it.
 */
#include "framework/hosted/effects_object_adapter.h"
#include "framework/hosted/engines.h"

namespace sonavex {
namespace {

using namespace effects_object;

constexpr uint8_t kStereoOnlyFlags = 2;

class VoiceRemovalAdapter final : public EffectsObjectAdapter {
public:
    explicit VoiceRemovalAdapter(CComLoader& loader)
        : EffectsObjectAdapter(loader, {}, Samples::kNative) {
        // An object that refuses the switch is let go, which leaves the adapter as if none had
        // been created.
        if (m_object && Failed(m_object->SetEffectParam(kVoiceRemoval, kSwitch, 1)))
            m_object.reset();
    }

    HRESULT GetBufferInfo(BufferInfo& info) override {
        info.flags = kStereoOnlyFlags;
        return EffectsObjectAdapter::GetBufferInfo(info);
    }
};

}  // namespace

std::unique_ptr<EffectEngine> CreateVoiceRemovalEngine(DSP_ID, CComLoader& loader) {
    return std::make_unique<VoiceRemovalAdapter>(loader);
}

}  // namespace sonavex
