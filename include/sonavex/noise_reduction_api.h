#pragma once

#include <cstddef>
#include <cstdint>

#include "sonavex/result.h"

namespace sonavex {

/// One second of a strength curve. Only `value` is read; the rest is carried for the caller.
struct NRKeyframe {
    uint32_t tag;
    uint32_t startSeconds;
    uint32_t endSeconds;
    uint32_t intervalSeconds;
    float value;  ///< Added to the level, less 0.5.
    uint32_t reserved;
};
static_assert(sizeof(NRKeyframe) == 24 && offsetof(NRKeyframe, startSeconds) == 4);
static_assert(offsetof(NRKeyframe, endSeconds) == 8 && offsetof(NRKeyframe, intervalSeconds) == 12);
static_assert(offsetof(NRKeyframe, value) == 16 && offsetof(NRKeyframe, reserved) == 20);

/// A reducer of stationary noise in interleaved 16-bit PCM. The module exports this class for
/// modules that implement or consume it, but hands out no object of it. The caller serialises its
/// calls. The order of the operations is part of the ABI.
class __attribute__((visibility("default"))) KvAuNRAPI {
public:
    KvAuNRAPI();
    KvAuNRAPI(const KvAuNRAPI&);
    KvAuNRAPI& operator=(const KvAuNRAPI&);
    virtual ~KvAuNRAPI();

    /// Starts a new stream in mode 0. Takes 1..8 channels of 16 bits at 32000, 44100 or 48000 Hz;
    /// anything else is E_FAIL and leaves the object closed.
    virtual HRESULT Open(uint32_t channels, uint32_t bitsPerSample, uint32_t sampleRate) = 0;
    virtual HRESULT Close() = 0;
    /// Starts learning a fixed noise profile afresh, whatever the mode. Held audio is kept.
    virtual HRESULT Reset() = 0;
    /// Gives nothing, or a burst of more than 512 frames: `output` must hold 1024 frames more than
    /// the input. `keyTime` / 1,000,000 is the block's place among the keyframes, and -1 is none.
    /// E_FAIL while closed.
    virtual HRESULT Process(const int16_t* input, int16_t* output, uint32_t inputBytes,
                            uint64_t reserved, uint32_t* outFrames, int64_t keyTime) = 0;
    /// Non-zero makes Process place each block by its `keyTime`, not by counting frames.
    virtual HRESULT SetUseTimeStamps(uint32_t on) = 0;
    /// Always E_FAIL.
    virtual HRESULT Unimplemented() = 0;
    /// The strength, 0..1.
    virtual HRESULT SetLevel(float level) = 0;
    /// A params::noise_reduction::Mode. Other values change nothing.
    virtual HRESULT SetMode(uint32_t mode) = 0;
    /// The bits of the float strength in force, keyframes included.
    virtual HRESULT GetSubbandStatus(uint32_t* strengthBits) = 0;
    /// The mode, except that mode 4 reads as 0.
    virtual HRESULT GetLearnState(uint32_t* mode) = 0;
    virtual HRESULT Nop() = 0;
    /// The length of one analysis frame. The audio held back is 1698 to 2721 frames.
    virtual HRESULT GetLatency(float* seconds) = 0;
    /// Copies `count` records from the array that `*entries` points at. Null clears the table.
    virtual HRESULT SetKeyframes(int32_t count, const NRKeyframe* const* entries) = 0;
    /// Goes back to the first keyframe. The time, in units of 100 ns, does not shift the curve.
    virtual HRESULT SetStartTime(uint64_t startTime) = 0;
};

}  // namespace sonavex
