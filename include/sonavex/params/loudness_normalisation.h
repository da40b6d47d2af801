#pragma once

#include <cstddef>
#include <cstdint>

/// Parameter indices of DSP_ID_LOUDNESS_NORMALISATION.
namespace sonavex::params::loudness_normalisation {

enum Index : uint32_t {
    kPass = 0,  ///< Pass.
    /// int32_t, write only. While analysing, any value ends the clip; afterwards it is the number
    /// of the clip whose gain is applied.
    kClip = 1,
    kValues = 2,  ///< Values, read only.
};

enum Pass : uint32_t { kAnalyse = 0, kApply = 1 };

/// Receives the linear gains of the first `capacity` clips.
struct Values {
    int32_t capacity;
    float* values;
};
static_assert(sizeof(Values) == 16 && offsetof(Values, values) == 8);

}  // namespace sonavex::params::loudness_normalisation
