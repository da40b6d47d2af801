#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_DECLIP.
namespace sonavex::params::de_clip {

enum Index : uint32_t {
    kMode = 0,       ///< Mode
    kThreshold = 1,  ///< float, dB. Reset in analyse mode stores the level found here, or 0.
    kLevel = 2,      ///< uint32_t: one less than the fewest refinement passes.
    kFlush = 3,      ///< bool. While it is set, every block ends a stream.
};

enum Mode : uint32_t {
    kAnalyse = 0,  ///< Listens, and gives no audio. Setting it starts a new analysis.
    kRestore = 1,
};

}  // namespace sonavex::params::de_clip
