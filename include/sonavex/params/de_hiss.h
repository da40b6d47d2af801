#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_DEHISS. None can be set or read before SetInputType.
namespace sonavex::params::de_hiss {

enum Index : uint32_t {
    kMode = 0,           ///< Mode. Into or out of learning, the audio held is given back first.
    kEstimator = 1,      ///< Estimator.
    kLowFrequency = 2,   ///< float, Hz: the lower end of kGivenBand.
    kHighFrequency = 3,  ///< float, Hz: its upper end. 0 until set, whatever is advertised.
    kHold = 4,           ///< uint32_t: an open bin closes over 2 x hold - 1 frames.
    kSmoothing = 5,      ///< uint32_t: an open bin lifts smoothing - 1 neighbours on each side.
    kKnee = 6,           ///< float, dB: the soft knee at the lowest bin; none at the highest.
    kReduction = 7,      ///< float, dB: the attenuation of a closed bin, before smoothing.
    kFloorOffset = 8,    ///< float, dB: added to the profile.
    kEndOfStream = 9,    ///< bool: blocks end their stream for as long as it is set.
    kProfile = 10,       ///< One float* per channel, each to kBinCount levels in dB, -160 or more.
    kBinCount = 11,      ///< uint32_t, read-only.
    kPreset = 12,        ///< int32_t, 1..3; others keep the settings. All flatten the profile.
};

/// Higher values act as kRemove.
enum Mode : uint32_t {
    kLearn = 0,  ///< Gives no audio. The profile is made at the end-of-stream block.
    kRemove = 1,
    kRemovedPart = 2,
};

enum Estimator : uint32_t {
    kAutomaticBand = 0,  ///< A flat profile from the part of the spectrum that carries signal.
    kGivenBand = 1,      ///< A level per bin between the two frequencies, and none outside.
};

}  // namespace sonavex::params::de_hiss
