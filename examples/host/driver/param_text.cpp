/*
 * Converts parameter values between text, double and ParamSlot, guided by the type and limits in
 * the effect's ParamInfo. ParseValue is the way in from text: it parses a double, stores it in a
 * slot and compares it with the advertised range. Since numbers pass through double, whole numbers
 * beyond 2^53 may lose their last digits.
 */
#include "driver/param_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include "driver/error.h"

namespace sonavex::host {
namespace {

using enum ParamValueType;

template <typename T>
ParamSlot SlotOf(T value) {
    // Bytes beyond the value stay zero. The value must fit into the slot, as the copy does not
    // check.
    ParamSlot slot{};
    std::memcpy(slot.bytes, &value, sizeof(value));
    return slot;
}

bool IsReal(const ParamInfo& info) {
    return info.valueType == kFloat || info.valueType == kDouble;
}

}  // namespace

ParamInfo InfoOf(IEffectInstance& effect, uint32_t index) {
    ParamInfo info{};
    Check(effect.GetParamInfo(index, &info),
          "parameter " + std::to_string(index) + " has no description");
    return info;
}

bool IsNumber(const ParamInfo& info) {
    // Relies on the order of the enumeration: apart from the two types excluded here, those up to
    // kHumLevel count as numbers, and kTimesMs is named on its own.
    return info.valueType == kTimesMs ||
           (info.valueType != kNone && info.valueType != kAudioFormat &&
            info.valueType <= kHumLevel);
}

double ToNumber(const ParamInfo& info, const ParamSlot& slot) {
    switch (info.valueType) {
        case kFloat: return slot.As<float>();
        case kDouble: return slot.As<double>();
        case kBool: return slot.As<uint8_t>();
        case kUint32: return slot.As<uint32_t>();
        case kUint64: return static_cast<double>(slot.As<uint64_t>());
        case kTimesMs: return static_cast<double>(slot.As<int64_t>());
        // With min 0 and a max whose bits read as -1, max is below min, so the slot is read as
        // unsigned and the limit becomes 4294967295. The factor of double{1} keeps the other
        // branch from being converted to unsigned, which would turn -1 into 4294967295 too.
        default:
            // A signed count may advertise the largest unsigned value as its limit.
            return info.max.As<int32_t>() < info.min.As<int32_t>() ? slot.As<uint32_t>()
                                                                   : double{1} * slot.As<int32_t>();
    }
}

// From 2^63 up, the cast to int64_t would be undefined, so such a number becomes a slot of all
// ones instead.
ParamSlot FromNumber(const ParamInfo& info, double number) {
    if (info.valueType == kFloat) return SlotOf(static_cast<float>(number));
    if (info.valueType == kDouble) return SlotOf(number);
    // Narrower integers and switches are the low bytes of a wide one.
    return std::abs(number) < 0x1p63 ? SlotOf(static_cast<int64_t>(number)) : SlotOf(UINT64_MAX);
}

std::optional<ParamRange> RangeOf(const ParamInfo& info) {
    if (!IsNumber(info)) return std::nullopt;
    const ParamRange range{ToNumber(info, info.min), ToNumber(info, info.max)};
    // Equal limits, such as two zeros that the effect left unwritten, mean no range, and
    // ParseValue then accepts what the type allows.
    return range.min < range.max ? std::optional(range) : std::nullopt;
}

double ParseNumber(std::string_view name, std::string_view text) {
    // from_chars takes no leading plus sign, so it is removed first.
    const std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
    double number = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The text must be used up, so "3dB" is refused; "inf" parses but fails the test for a finite
    // number.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(number)) {
        throw Error(std::string(name) + ": '" + std::string(text) + "' is not a number");
    }
    return number;
}

ParamSlot ParseValue(const ParamInfo& info, std::string_view name, std::string_view text) {
    if (!IsNumber(info)) throw Error(std::string(name) + " cannot be set from text");
    if (info.valueType == kBool && (text == "on" || text == "off")) return SlotOf(text == "on");

    const double number = ParseNumber(name, text);
    if (!IsReal(info) && number != std::trunc(number))
        throw Error(std::string(name) + " takes whole numbers");
    const ParamSlot slot = FromNumber(info, number);
    // A real is compared as stored: 0.1 lies just below a float limit of 0.1, but equals it once
    // rounded to float. A whole number is compared as typed, since 4294967296 would read back from
    // a 32-bit parameter as 0 and seem in range.
    const double stored = IsReal(info) ? ToNumber(info, slot) : number;
    if (const auto range = RangeOf(info); range && (stored < range->min || stored > range->max)) {
        throw Error(std::string(name) + " must be from " + FormatNumber(range->min) + " to " +
                    FormatNumber(range->max));
    }
    return slot;
}

std::string FormatNumber(double number) {
    std::ostringstream text;
    // With 6 digits, 1234567 would print as 1.23457e+06; whole numbers get 12 so that they stay
    // readable.
    text.precision(number == std::trunc(number) ? 12 : 6);
    text << number;
    return text.str();
}

}  // namespace sonavex::host
