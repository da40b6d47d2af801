#pragma once

#include <cstdint>

#include "sonavex/audio_format.h"
#include "sonavex/com.h"

namespace sonavex {

/// The object of kTimeStretcherClass: changes the duration of 1 to 8 channels. Settings may precede
/// a format and survive a new one.
class ITimeStretcher : public IUnknown {
public:
    static constexpr GUID kIid{
        0xA41C6E52, 0x0B7D, 0x4C39, {0x9E, 0x21, 0x6F, 0x58, 0xD3, 0x0A, 0x7B, 0x31}};

    enum Param : uint32_t {
        kSpeed = 0,       ///< float, clamped to the range below.
        kKeepPitch = 1,   ///< uint32_t; with 0 the pitch follows the speed.
        kSpeedRange = 2,  ///< For GetParamRange only.
    };

    virtual HRESULT SetInputFormat(const AudioFormat* format) = 0;
    virtual HRESULT GetInputFormat(AudioFormat* format) = 0;
    /// 100 ms of input, and what they become at the present speed.
    virtual HRESULT GetInputBufferSize(uint32_t* bytes, uint32_t* align) = 0;
    virtual HRESULT GetOutputBufferSize(uint32_t* bytes, uint32_t* align) = 0;

    virtual HRESULT SetParam(uint32_t index, const void* value) = 0;
    /// Writes the lowest and the highest value.
    virtual HRESULT GetParamRange(uint32_t index, float* range) = 0;

    /// Gives at most the room in `*outBytes` and queues the rest. An empty block ends the stream;
    /// repeated until nothing comes, it brings the total to the input's frames over the speed.
    /// `out` may be `in`.
    virtual HRESULT Process(const uint8_t* in, int32_t inBytes, uint8_t* out,
                            int32_t* outBytes) = 0;
    /// Drops everything that is held.
    virtual HRESULT Reset() = 0;

protected:
    ~ITimeStretcher() = default;
};

}  // namespace sonavex
