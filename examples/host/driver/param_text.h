#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sonavex/effect.h"

// Parameter values as a user reads and writes them, going by GetParamInfo alone.

namespace sonavex::host {

/// With every field that the effect leaves unwritten at zero.
ParamInfo InfoOf(IEffectInstance& effect, uint32_t index);

/// Whether the value is a single number or switch, not a record.
bool IsNumber(const ParamInfo& info);
double ToNumber(const ParamInfo& info, const ParamSlot& slot);
ParamSlot FromNumber(const ParamInfo& info, double number);

struct ParamRange {
    double min;
    double max;
};

/// None for records, and for numbers that advertise no limits.
std::optional<ParamRange> RangeOf(const ParamInfo& info);

/// Throws an Error that starts with `name` unless the text is a finite number.
double ParseNumber(std::string_view name, std::string_view text);
/// Also takes "on" and "off" for a switch, and throws for a value out of range.
ParamSlot ParseValue(const ParamInfo& info, std::string_view name, std::string_view text);

std::string FormatNumber(double number);

}  // namespace sonavex::host
