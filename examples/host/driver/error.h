#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "sonavex/result.h"

namespace sonavex::host {

/// A failure that the user is told about in one line.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& what, HRESULT code = S_OK)
        : runtime_error(what), m_code(code) {}

    /// The effect's answer, where the effect failed; S_OK where the host did.
    HRESULT Code() const { return m_code; }

private:
    HRESULT m_code;
};

/// "E_FAIL" and the like.
std::string NameOfResult(HRESULT result);

/// Throws "`what` (NAME_OF_THE_CODE)" for a failure, and passes a success code on.
HRESULT Check(HRESULT result, std::string_view what);

}  // namespace sonavex::host
