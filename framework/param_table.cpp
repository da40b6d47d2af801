/*
 * Turns the rows of a parameter table into what a host sees and may set. Describing a parameter
 * copies its row into the host's structure, with each number written in the parameter's own width.
 * Checking a value goes the other way: the host's bytes are read by the row's type and compared as
 * doubles with its limits.
 */
#include "framework/param_table.h"

namespace sonavex {

void ParamNumber::WriteTo(ParamSlot& slot, ParamValueType type) const {
    if (!m_given) return;
    switch (type) {
        case ValueType::kFloat: WriteParam<float>(&slot, static_cast<float>(m_real)); break;
        case ValueType::kDouble: WriteParam<double>(&slot, m_real); break;
        case ValueType::kBool: WriteParam<bool>(&slot, m_integer != 0); break;
        case ValueType::kUint64:
        case ValueType::kTimesMs: WriteParam<uint64_t>(&slot, m_integer); break;
        // Signed numbers and the enumerated types share this path. A limit of -1 is held as 64 set
        // bits, and its low half, 0xFFFFFFFF, reads back as -1 in an int32_t.
        default: WriteParam<uint32_t>(&slot, static_cast<uint32_t>(m_integer)); break;
    }
}

std::size_t ScalarBytes(ParamValueType type) {
    switch (type) {
        case ValueType::kBool: return 1;
        case ValueType::kUint32:
        case ValueType::kInt32:
        case ValueType::kFloat:
        case ValueType::kChorusPreset:
        case ValueType::kPhaserPreset:
        case ValueType::kFlangerPreset:
        case ValueType::kWaveform: return 4;
        case ValueType::kDouble:
        case ValueType::kUint64: return 8;
        default: return 0;
    }
}

namespace {

/// The number that a host points at, for the types that hold one number.
std::optional<double> NumberAt(const void* value, ParamValueType type) {
    switch (type) {
        case ValueType::kFloat: return ReadParam<float>(value);
        case ValueType::kDouble: return ReadParam<double>(value);
        case ValueType::kInt32: return ReadParam<int32_t>(value);
        case ValueType::kUint32: return ReadParam<uint32_t>(value);
        // Above 2^53 the conversion rounds, so the comparison with a limit is no longer exact
        // there.
        case ValueType::kUint64: return static_cast<double>(ReadParam<uint64_t>(value));
        // IsAdmissible takes an empty result as a refusal, so a row marked kRefused needs one of
        // the types above.
        default: return std::nullopt;
    }
}

}  // namespace

bool IsAdmissible(ParamTable table, uint32_t index, const void* value) {
    if (index >= table.size() || table[index].outOfRange != OutOfRange::kRefused) return true;
    const ParamSpec& spec = table[index];
    const std::optional<double> number = NumberAt(value, spec.type);
    const std::optional<double> low = spec.min.Value();
    const std::optional<double> high = spec.max.Value();
    // A NaN fails both comparisons.
    return number && (!low || *number >= *low) && (!high || *number <= *high);
}

// A row's absent unit or number leaves that field of `info` as the caller had it.
HRESULT DescribeParam(ParamTable table, uint32_t index, ParamInfo& info) {
    if (index >= table.size()) return E_INVALIDARG;
    const ParamSpec& spec = table[index];
    info.paramId = spec.id;
    info.valueType = spec.type;
    info.displayKind = spec.display;
    if (spec.unit) info.unit = *spec.unit;
    spec.max.WriteTo(info.max, spec.type);
    spec.min.WriteTo(info.min, spec.type);
    spec.step.WriteTo(info.step, spec.type);
    spec.defaultValue.WriteTo(info.defaultValue, spec.type);
    return S_OK;
}

}  // namespace sonavex
