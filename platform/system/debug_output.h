#pragma once

#include <string_view>

namespace sonavex {

using DebugSink = void (*)(std::string_view text);

/// Sends text to the debugger: to standard error while one is attached, otherwise nowhere.
void OutputDebugString(std::string_view text);

/// Diverts the debug output and returns the previous sink. Null restores the default.
DebugSink SetDebugSink(DebugSink sink);

}  // namespace sonavex
