#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/com_loader.h"
#include "framework/effect_engine.h"
#include "framework/sixteen_bit_bridge.h"
#include "platform/com/runtime.h"
#include "platform/system/sync.h"
#include "sonavex/effect.h"

namespace sonavex {

/// The base of every effect. Given an engine it serves an effect id by itself; without one it
/// answers as for an id it does not serve, and a derived class overrides what it offers.
///
/// Every instance that a host sees stands behind the server's guard, which catches exceptions and
/// has refused null format, info, count and index pointers.
class CAFxInst : public IEffectInstance {
public:
    explicit CAFxInst(DSP_ID effectId, EngineFactory createEngine = nullptr);
    CAFxInst(const CAFxInst&) = delete;
    CAFxInst& operator=(const CAFxInst&) = delete;

    HRESULT SetInputType(const AudioFormat* format) override;
    HRESULT GetInputType(AudioFormat* format) override;
    HRESULT GetBufferInfo(BufferInfo* info) override;
    HRESULT GetParamCount(uint32_t* count) override;
    bool QueryParamFlag(const uint32_t* index) override;
    HRESULT GetParamInfo(uint32_t index, ParamInfo* info) override;
    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out,
                        int32_t* outBytes) override;
    HRESULT Reset() override;
    HRESULT ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes, uint8_t* const* outPlanes,
                          int32_t* outBytes) override;
    DSP_ID GetEffectId() final { return m_effectId; }

protected:
    /// Null when the companion module or its class is missing.
    template <typename Interface>
    ComPtr<Interface> CreateSiblingComObject(const GUID& clsid) {
        return m_loader.Create<Interface>(clsid);
    }

    CriticalSection m_lock;
    bool m_initialised = false;
    AudioFormat m_inputFormat{};  ///< The last one accepted; zero before that.

private:
    void RegisterSiblingFilters();
    bool NeedsBridge(const AudioFormat& format) const {
        return IsFloatFormat(format) && !m_engine->TakesFloat();
    }
    BlockResult RunEngine(ByteSpan in, WritableByteSpan out);
    BlockResult RunEngineOnPlanes(uint8_t* const* in, std::size_t inBytes, uint8_t* const* out,
                                  std::size_t roomBytes);

    DSP_ID m_effectId;
    // In this order: hosted objects go before their modules, and those before COM.
    ComInitialisation m_com;
    CComLoader m_loader;
    std::unique_ptr<EffectEngine> m_engine;

    SixteenBitBridge m_bridge;
    std::vector<uint8_t> m_interleavedInput;
    std::vector<uint8_t> m_interleavedOutput;
};

/// Whether a host passed an array of `channels` planes, none of them null.
bool HasPlanes(const uint8_t* const* planes, std::size_t channels);

}  // namespace sonavex
