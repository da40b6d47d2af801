#pragma once

#include <cstddef>
#include <cstdint>

/// Parameter indices and records of DSP_ID_EQ_MATCH. All need a format first.
namespace sonavex::params::eq_match {

enum Index : uint32_t {
    kMode = 0,               ///< Mode.
    kReferenceSpectrum = 1,  ///< SpectrumData: the balance to reach.
    kTargetSpectrum = 2,  ///< SpectrumData: that of the audio to be changed, at the input's rate.
    kLearntSpectrum = 3,  ///< SpectrumData, read-only: formed by Reset while learning.
    kStrength = 4,        ///< float, 0..1.
};

enum class Mode : uint32_t { kLearn = 0, kMatch = 1 };

/// Mean magnitudes; bin k stands for k * sampleRate / (2 * count) Hz. SetParam copies the values.
/// GetParam points into the effect, until that spectrum next changes; one not yet set is all zero.
struct SpectrumData {
    int32_t sampleRate;
    int32_t count;
    const float* values;
};
static_assert(sizeof(SpectrumData) == 16);
static_assert(offsetof(SpectrumData, count) == 4 && offsetof(SpectrumData, values) == 8);

}  // namespace sonavex::params::eq_match
