#pragma once

#include <cstdint>

#include "sonavex/audio_format.h"
#include "sonavex/com.h"

namespace sonavex {

/// Applies a gain to interleaved samples, without latency. A peak limiter keeps the result within
/// full scale; below that the gain is exact.
class IGainStage {
public:
    /// There is a channel for each bit of the mask. 8, 16 and 24 bits are PCM, 32 are float.
    virtual HRESULT Configure(uint32_t channelMask, uint32_t sampleRate, uint32_t bits) = 0;
    /// All channels share the gain. The first one after Configure holds at once; later ones glide
    /// over 5 ms.
    virtual void SetGain(uint32_t channelMask, float gainDb) = 0;
    /// Does nothing unless configured. `out` may be `in`.
    virtual void Apply(const uint8_t* in, uint8_t* out, uint32_t frames) = 0;
    /// Drops the configuration and the gain. May come at any time.
    virtual void End() = 0;

protected:
    ~IGainStage() = default;
};

/// The object of kLevelingObjectClass. It hands out one gain stage, and is another one itself.
class ILevelingObject : public IUnknown {
public:
    static constexpr GUID kIid{
        0xA41C6E52, 0x0B7D, 0x4C39, {0x9E, 0x21, 0x6F, 0x58, 0xD3, 0x0A, 0x7B, 0x41}};

    virtual HRESULT Reserved1() = 0;
    virtual HRESULT Reserved2() = 0;
    /// Lives as long as the object, and shares no state with the operations below.
    virtual IGainStage* GetGainStage() = 0;

    /// 32-bit integer PCM is VFW_E_TYPE_NOT_ACCEPTED.
    virtual HRESULT SetInputFormat(const AudioFormat* format) = 0;
    virtual HRESULT GetInputFormat(AudioFormat* format) = 0;
    /// 100 ms each.
    virtual HRESULT GetInputBufferSize(uint32_t* bytes, uint32_t* align) = 0;
    virtual HRESULT GetOutputBufferSize(uint32_t* bytes, uint32_t* align) = 0;
    /// `*outBytes` is the room on entry and the amount written on return.
    virtual HRESULT Process(const uint8_t* in, int32_t inBytes, uint8_t* out,
                            int32_t* outBytes) = 0;
    /// 0 dB at first.
    virtual HRESULT SetGain(float gainDb) = 0;

protected:
    ~ILevelingObject() = default;
};

}  // namespace sonavex
