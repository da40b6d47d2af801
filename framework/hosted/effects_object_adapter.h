#pragma once

#include <cstdint>
#include <vector>

#include "framework/com_loader.h"
#include "framework/effect_engine.h"
#include "sonavex/companions/effects_object.h"

namespace sonavex {

/// What the effects that are a setting of the effects object share: the object, its format and the
/// way through it.
class EffectsObjectAdapter : public EffectEngine {
public:
    ~EffectsObjectAdapter() override;

    HRESULT CheckFormat(const AudioFormat& format) const override;
    HRESULT SetInputType(const AudioFormat& format) override;
    HRESULT GetInputType(AudioFormat& format) override;
    HRESULT GetBufferInfo(BufferInfo& info) override;
    /// Gives the input's own layout, mono included, so the room need only be the input's.
    BlockResult Process(ByteSpan in, WritableByteSpan out) override;
    HRESULT Reset() override;

protected:
    EffectsObjectAdapter(CComLoader& loader, ParamTable params,
                         Samples samples = Samples::kInteger);

    AudioFormat ObjectOutputFormat() const;
    /// The code of a setting, or 0 when the object does not know it.
    uint32_t Setting(uint32_t effect, uint32_t param) const;

    /// Null when the module is missing, which only GetParam has to allow for.
    ComPtr<IEffectsObject> m_object;

private:
    std::vector<uint8_t> m_doubled;
};

}  // namespace sonavex
