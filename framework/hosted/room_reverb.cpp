#include "sonavex/params/room_reverb.h"

#include <array>
#include <cmath>

#include "dsp/scratch.h"
#include "framework/hosted/band_gains.h"
#include "framework/hosted/effects_object_adapter.h"
#include "framework/hosted/engines.h"
#include "framework/preset_choice.h"

namespace sonavex {
namespace {

using namespace effects_object;
using namespace params::room_reverb;

constexpr ParamSpec kParams[] = {
    {12, ValueType::kFloat, Display::kRange, Unit::kNone, 1.0, 0.0, 0.01, 0.0},
    {13, ValueType::kFloat, Display::kRange, Unit::kNone, 1.0, 0.0, 0.01, 0.0},
    {14, ValueType::kFloat, Display::kRange, Unit::kNone, 1.0, 0.0, 0.01, 0.0},
    {96, ValueType::kFloat, Display::kRange, Unit::kNone, 1.0, 0.0, 0.01, 0.0,
     OutOfRange::kRefused},
    {97, ValueType::kInt32, Display::kList, Unit::kNone, 4, 0, {}, 0},
};

/// Size, decay and amount.
using RoomCodes = std::array<uint32_t, 3>;

struct RoomPreset {
    RoomCodes codes;
    float wetLevel;
};

/// From preset 1 on.
constexpr RoomPreset kPresets[] = {
    {{500, 500, 800}, 0.5f},
    {{500, 500, 300}, 0.3f},
    {{400, 800, 700}, 0.7f},
    {{700, 900, 1000}, 1.0f},
};

/// `out` may be `dry`.
template <typename Codec>
void Mix(const uint8_t* dry, ByteSpan wet, float wetLevel, uint8_t* out) {
    using Real = std::conditional_t<(Codec::kBits > 16), double, float>;
    constexpr auto kHigh = static_cast<int32_t>((1u << (Codec::kBits - 1)) - 1);
    const Real dryLevel = Real{1} - wetLevel;
    for (std::size_t i = 0; i < wet.size() / Codec::kBytes; ++i) {
        const Real mixed = static_cast<Real>(Codec::Load(dry, i)) * dryLevel +
                           static_cast<Real>(Codec::Load(wet.data(), i)) * wetLevel;
        Codec::Store(out, i, TruncateSaturating(mixed, -kHigh - 1, kHigh));
    }
}

class RoomReverbAdapter final : public EffectsObjectAdapter {
public:
    explicit RoomReverbAdapter(CComLoader& loader) : EffectsObjectAdapter(loader, kParams) {
        if (!m_object) return;
        SwitchToneOn(*m_object);
        SendRoom({0, 0, 0});
    }

    HRESULT SetParam(uint32_t index, const void* value) override {
        SwitchToneOn(*m_object);
        if (index > kPreset) return E_INVALIDARG;
        if (index == kPreset) return SelectPreset(ReadParam<uint32_t>(value));

        const auto level = ReadParam<float>(value);
        if (!std::isfinite(level)) return E_INVALIDARG;
        if (index == kWet) {
            m_wetLevel = level;
        } else {
            m_object->SetEffectParam(kTone, kRoomSize + index,
                                     TruncateSaturating(level * kRoomScale, INT32_MIN, INT32_MAX));
        }
        m_preset.Forget();
        return S_OK;
    }

    HRESULT GetParam(uint32_t index, void* value) override {
        if (!m_object) return E_FAIL;
        if (index > kPreset) return E_INVALIDARG;
        if (index == kPreset) return WriteParam<uint32_t>(value, m_preset.Number());
        if (index == kWet) return WriteParam<float>(value, m_wetLevel);
        return WriteParam<float>(
            value, static_cast<float>(Setting(kTone, kRoomSize + index)) / kRoomScale);
    }

    BlockResult Process(ByteSpan in, WritableByteSpan out) override {
        const WritableByteSpan wet = Scratch(m_wet, std::min(in.size(), out.size()));
        const BlockResult block = EffectsObjectAdapter::Process(in, wet);
        VisitPcm(SampleTypeOf(ObjectOutputFormat()), [&]<typename Codec>(Codec) {
            if constexpr (!Codec::kIsFloat)
                Mix<Codec>(in.data(), wet.first(block.bytes), m_wetLevel, out.data());
        });
        return block;
    }

private:
    void SendRoom(const RoomCodes& codes) {
        for (uint32_t k = 0; k < codes.size(); ++k)
            m_object->SetEffectParam(kTone, kRoomSize + k, codes[k]);
    }

    HRESULT SelectPreset(uint32_t number) {
        const bool taken = m_preset.Select(number, kPresets, [this](const RoomPreset& preset) {
            SendRoom(preset.codes);
            m_wetLevel = preset.wetLevel;
        });
        return taken ? S_OK : E_INVALIDARG;
    }

    float m_wetLevel = 1.0f;
    PresetChoice m_preset;
    std::vector<uint8_t> m_wet;
};

}  // namespace

std::unique_ptr<EffectEngine> CreateRoomReverbEngine(DSP_ID, CComLoader& loader) {
    return std::make_unique<RoomReverbAdapter>(loader);
}

}  // namespace sonavex
