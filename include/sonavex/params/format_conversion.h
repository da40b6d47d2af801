#pragma once

#include <cstdint>

/// Parameter indices of DSP_ID_FORMAT_CONVERSION.
namespace sonavex::params::format_conversion {

enum Index : uint32_t {
    kOutputFormat = 0,  ///< AudioFormat. Every SetInputType makes it the input format again.
};

}  // namespace sonavex::params::format_conversion
