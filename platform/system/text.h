#pragma once

#include <string>
#include <string_view>

namespace sonavex {

// Conversions that ignore the locale. A byte that is not valid UTF-8 travels in wide text as
// U+DC80..U+DCFF, so that every file name survives the round trip.

std::string WideToUtf8(std::wstring_view wide);
std::wstring Utf8ToWide(std::string_view utf8);

}  // namespace sonavex
