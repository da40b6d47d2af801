#pragma once

#include <cstddef>
#include <cstdint>

#include "sonavex/audio_format.h"
#include "sonavex/effect_ids.h"
#include "sonavex/param_info.h"
#include "sonavex/result.h"

namespace sonavex {

/// The block sizes that an effect prefers, in bytes of interleaved samples.
struct BufferInfo {
    uint8_t flags;  ///< The host defines the bits of both flag bytes.
    uint8_t flags2;
    uint8_t reserved[2];
    uint32_t inBytes;  ///< 0 means no preference.
    uint32_t inAlign;
    uint32_t outBytes;  ///< The room to offer for a block of `inBytes`.
    uint32_t outAlign;
};
static_assert(sizeof(BufferInfo) == 20);
static_assert(offsetof(BufferInfo, flags2) == 1 && offsetof(BufferInfo, inBytes) == 4);
static_assert(offsetof(BufferInfo, inAlign) == 8 && offsetof(BufferInfo, outBytes) == 12);
static_assert(offsetof(BufferInfo, outAlign) == 16);

/// One running effect. The host owns it, calls it from one thread at a time and deletes it before
/// unloading the module. No operation throws. The order of the operations is part of the ABI.
class IEffectInstance {
public:
    /// Must succeed before processing. May be called again with another format.
    virtual HRESULT SetInputType(const AudioFormat* format) = 0;
    virtual HRESULT GetInputType(AudioFormat* format) = 0;
    virtual HRESULT GetBufferInfo(BufferInfo* info) = 0;

    virtual HRESULT GetParamCount(uint32_t* count) = 0;
    /// A fixed answer per effect and parameter index, whose meaning the host defines.
    virtual bool QueryParamFlag(const uint32_t* index) = 0;
    virtual HRESULT GetParamInfo(uint32_t index, ParamInfo* info) = 0;
    /// `value` points at a value of the parameter's ParamValueType.
    virtual HRESULT SetParam(uint32_t index, const void* value) = 0;
    virtual HRESULT GetParam(uint32_t index, void* value) = 0;

    /// Processes interleaved samples. `*outBytes` is the room on entry and the amount produced on
    /// return. Effects that work on planes only answer E_NOTIMPL.
    virtual HRESULT ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out,
                                int32_t* outBytes) = 0;
    /// Clears the running state. Two-pass effects also close their analysis here.
    virtual HRESULT Reset() = 0;

    virtual ~IEffectInstance() = default;

    /// Processes one buffer per channel. The counts cover all channels together, as if the block
    /// were interleaved.
    virtual HRESULT ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes,
                                  uint8_t* const* outPlanes, int32_t* outBytes) = 0;
    virtual DSP_ID GetEffectId() = 0;
};

}  // namespace sonavex
