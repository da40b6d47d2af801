#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sonavex {

/// Names a setting across all effects. Operations address parameters by index, not by this id.
using ParamId = uint32_t;

/// How a parameter's value is stored. Choices are 32-bit integers; each record is described in
/// its effect's header under sonavex/params/.
enum class ParamValueType : uint32_t {
    kNone = 0,
    kUint32 = 3,
    kInt32 = 4,
    kFloat = 5,
    kDouble = 6,
    kBool = 7,  ///< One byte.
    kEqualiserPreset = 8,
    kTelephoneCurve = 9,
    kRadioCurve = 10,
    kNoiseReductionMode = 11,
    kWaveform = 12,
    kLevelerPass = 13,
    kUint64 = 14,
    kAudioFormat = 15,
    kUpmixChannels = 16,
    kUpmixMode = 17,
    kLoudnessPass = 18,
    kChorusPreset = 19,
    kPhaserPreset = 20,
    kFlangerPreset = 21,
    kHumLevel = 22,  ///< Set as one level in dB, read back as one per harmonic.
    kNoiseProfile = 23,
    kSelection = 24,
    kFeedRange = 25,
    kCurvePoints = 26,
    kCurveView = 27,
    kRemixPlan = 28,
    kAmbianceProfile = 29,
    kRemixAnalysis = 30,
    kFolder = 31,  ///< A wide string.
    kTimesMs = 32,
    kDuckingSegments = 33,
    kBeatAnalysis = 34,
    kBeatList = 35,
    kLoudnessValues = 36,
    kSpectrum = 37,
};

/// What kind of control suits a parameter.
enum class ParamDisplayKind : uint32_t {
    kPlain = 0,
    kHidden = 1,
    kFader = 2,
    kRange = 3,
    kSwitch = 4,
    kList = 5,  ///< `max` is the last valid index.
    kShortList = 6,
    kEntry = 7,
};

enum class ParamUnit : uint32_t {
    kNone = 0,
    kDecibels = 1,
    kPercent = 2,  ///< Also mix levels of 0..1.
    kFactor = 3,   ///< A multiplier or a count.
    kSeconds = 4,
    kSemitones = 5,
    kBytes = 6,
    kRecord = 7,
    kMilliseconds = 8,
    kHertz = 9,
    kDegrees = 10,
};

/// Holds one value of the parameter's type in its low bytes; the other bytes are unspecified.
struct alignas(8) ParamSlot {
    uint8_t bytes[8];

    template <typename T>
    T As() const {
        static_assert(sizeof(T) <= sizeof(bytes));
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
};

/// Describes one parameter. Slots that make no sense for it are left as the caller had them.
struct ParamInfo {
    ParamId paramId;
    ParamValueType valueType;
    ParamDisplayKind displayKind;
    ParamUnit unit;
    ParamSlot max;
    ParamSlot min;
    ParamSlot step;
    ParamSlot defaultValue;
};
static_assert(sizeof(ParamInfo) == 48);
static_assert(offsetof(ParamInfo, valueType) == 4 && offsetof(ParamInfo, displayKind) == 8);
static_assert(offsetof(ParamInfo, unit) == 12 && offsetof(ParamInfo, max) == 16);
static_assert(offsetof(ParamInfo, min) == 24 && offsetof(ParamInfo, step) == 32);
static_assert(offsetof(ParamInfo, defaultValue) == 40);

}  // namespace sonavex
