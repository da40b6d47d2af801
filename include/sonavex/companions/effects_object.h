#pragma once

#include <cstdint>

#include "sonavex/audio_format.h"
#include "sonavex/com.h"

namespace sonavex {

/// The object of kEffectsObjectClass: an equaliser, a room reverb, centre-voice removal and a
/// change of speaker layout, in that order and without latency. It takes 1 to 8 channels of PCM or
/// float. Everything starts off or neutral, and neutral is bit-exact. Settings may precede a
/// format, and survive SetInputFormat and Flush.
class IEffectsObject : public IUnknown {
public:
    static constexpr GUID kIid{
        0xA41C6E52, 0x0B7D, 0x4C39, {0x9E, 0x21, 0x6F, 0x58, 0xD3, 0x0A, 0x7B, 0x11}};

    /// An effects_object::Layout. Until one is set the output keeps the input's channels.
    virtual HRESULT GetOutputLayout(uint32_t* code) = 0;
    virtual HRESULT SetOutputLayout(uint32_t code) = 0;
    /// The two options are stored and change nothing.
    virtual HRESULT SetStereoOption(uint32_t option) = 0;
    virtual HRESULT SetMultichannelOption(uint32_t option) = 0;
    /// E_INVALIDARG for an unknown setting or choice. Quantities are read as int32_t and clamped.
    virtual HRESULT GetEffectParam(uint32_t effect, uint32_t param, uint32_t* value) = 0;
    virtual HRESULT SetEffectParam(uint32_t effect, uint32_t param, uint32_t value) = 0;

    virtual HRESULT SetInputFormat(const AudioFormat* format) = 0;
    virtual HRESULT GetOutputFormat(AudioFormat* format) = 0;
    virtual HRESULT GetInputFormat(AudioFormat* format) = 0;
    /// 100 ms of input, and the bytes that Process writes for them.
    virtual HRESULT GetInputBufferSize(uint32_t* bytes, uint32_t* align) = 0;
    virtual HRESULT GetOutputBufferSize(uint32_t* bytes, uint32_t* align) = 0;

    /// Writes one frame for each frame of input; a mono output format is written as two equal
    /// channels. `*outBytes` is the room on entry and the amount written on return. `out` may be
    /// `in`.
    virtual HRESULT Process(const uint8_t* in, int32_t inBytes, uint8_t* out,
                            int32_t* outBytes) = 0;
    /// Forgets the signal so far.
    virtual HRESULT Flush() = 0;

protected:
    ~IEffectsObject() = default;
};

/// The numbers that IEffectsObject's settings go by.
namespace effects_object {

enum Layout : uint32_t { kLayoutStereo = 8, kLayout5Point1 = 32, kLayout7Point1 = 128 };

inline constexpr uint32_t kStereoOption = 0x10000;
inline constexpr uint32_t kMultichannelOption = 4;

enum Effect : uint32_t {
    kSurround = 2,
    kStereoWidth = 9,
    kTone = 10,  ///< The equaliser and the room reverb.
    kVoiceRemoval = 14,
};

enum Param : uint32_t {
    kSwitch = 0,  ///< Of kTone and kVoiceRemoval: 0 is off.

    // Of kTone. Parameters 1 to kBandCount are band codes, for octaves from 31.25 Hz to 16 kHz.
    kRoomSize = 12,  ///< The three room settings run from 0 to kRoomScale.
    kRoomDecay = 13,
    kRoomAmount = 14,
    kBandPreset = 16,  ///< 1..15 load bands; 0 is custom, which setting a band selects.

    kWidthMode = 13,     ///< Of kStereoWidth: a WidthMode.
    kSurroundMode = 19,  ///< Of kSurround: a SurroundMode.
};

enum WidthMode : uint32_t { kWidthNormal = 1, kWidthNarrow = 2, kWidthWide = 3 };
enum SurroundMode : uint32_t { kSurroundBalanced = 20, kSurroundFront = 21, kSurroundAmbient = 22 };

inline constexpr uint32_t kBandCount = 10;
/// A band code counts thousandths of a decibel from -20 dB up to +20 dB.
inline constexpr int32_t kBandCodesPerDb = 1000;
inline constexpr int32_t kFlatBandCode = 20000;
inline constexpr int32_t kRoomScale = 1000;

}  // namespace effects_object
}  // namespace sonavex
