#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "sonavex/param_info.h"
#include "sonavex/result.h"

namespace sonavex {

/// A limit, step or default of a parameter. It is stored in the parameter's own type whatever the
/// type of the literal; `{}` leaves the host's slot unwritten.
class ParamNumber {
public:
    constexpr ParamNumber() = default;
    template <std::integral T>
    constexpr ParamNumber(T value)
        : m_real(static_cast<double>(value)),
          m_integer(static_cast<uint64_t>(value)),
          m_given(true) {}
    constexpr ParamNumber(double value)
        : m_real(value),
          m_integer(static_cast<uint64_t>(static_cast<int64_t>(value))),
          m_given(true) {}

    void WriteTo(ParamSlot& slot, ParamValueType type) const;
    /// Empty when the slot is left unwritten.
    std::optional<double> Value() const { return m_given ? std::optional(m_real) : std::nullopt; }

private:
    double m_real = 0.0;
    uint64_t m_integer = 0;
    bool m_given = false;
};

/// What becomes of a value beyond a parameter's advertised range.
enum class OutOfRange : uint8_t {
    kEngines,  ///< The engine's own affair: taken, held or ignored as its effect has it.
    kRefused,  ///< E_INVALIDARG before the engine sees it, so the value in force stays.
};

/// One row of an effect's parameter table; its position is the parameter's index.
struct ParamSpec {
    ParamId id;
    ParamValueType type;
    ParamDisplayKind display;
    std::optional<ParamUnit> unit;  ///< std::nullopt leaves the host's field unwritten.
    ParamNumber max{};
    ParamNumber min{};
    ParamNumber step{};
    ParamNumber defaultValue{};
    /// For a parameter that scales, pans, mixes or feeds back the signal.
    OutOfRange outOfRange = OutOfRange::kEngines;
};

using ParamTable = std::span<const ParamSpec>;

/// Short names that keep the rows of a table on one line each.
using ValueType = ParamValueType;
using Display = ParamDisplayKind;
using Unit = ParamUnit;

/// E_INVALIDARG, with nothing written, for an index past the table.
HRESULT DescribeParam(ParamTable table, uint32_t index, ParamInfo& info);

/// False for a value of a parameter with OutOfRange::kRefused that lies beyond its range or is not
/// a number; true for every other value and index.
bool IsAdmissible(ParamTable table, uint32_t index, const void* value);

/// The bytes of a value that is one number or switch, read back as it is set; 0 for any other.
std::size_t ScalarBytes(ParamValueType type);

/// Whether `value` is the one that `current` (a parameter's own GetParam) holds, for a parameter
/// of one number or switch.
template <typename GetParam>
bool HoldsValue(ParamTable table, uint32_t index, const void* value, GetParam&& current) {
    const std::size_t bytes = index < table.size() ? ScalarBytes(table[index].type) : 0;
    ParamSlot slot{};
    return bytes > 0 && Succeeded(current(index, &slot)) && std::memcmp(&slot, value, bytes) == 0;
}

/// Reads the value that a host points at, which need not be aligned.
template <typename T>
T ReadParam(const void* value) {
    T result;
    std::memcpy(&result, value, sizeof(T));
    return result;
}

/// Any non-zero byte is true.
template <>
inline bool ReadParam<bool>(const void* value) {
    return ReadParam<uint8_t>(value) != 0;
}

/// Writes a value for the host and answers S_OK. The type is always spelled out, since it decides
/// how many of the host's bytes are written.
template <typename T>
HRESULT WriteParam(void* destination, const std::type_identity_t<T>& value) {
    std::memcpy(destination, &value, sizeof(T));
    return S_OK;
}

}  // namespace sonavex
