#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "sonavex/result.h"

namespace sonavex::host {

/// A failure that the user is told about in one line.
class Error : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

/// Throws "`what` (NAME_OF_THE_CODE)" for a failure, and passes a success code on.
HRESULT Check(HRESULT result, std::string_view what);

}  // namespace sonavex::host
