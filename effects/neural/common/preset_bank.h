#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "framework/param_table.h"

namespace sonavex::neural {

/// One whole-number parameter that belongs to the presets.
template <typename Settings>
struct PresetField {
    uint32_t Settings::*member;
    int64_t min;
    int64_t max;
};

template <typename Settings>
struct PresetRules {
    /// The effect's first parameters, by index. The preset selector follows them.
    std::span<const PresetField<Settings>> fields;
    Settings builtIn;
    /// What the custom preset starts as. Without it, selecting that preset keeps the values in
    /// force.
    std::optional<Settings> custom = {};
    /// A negative value is then clamped to the maximum, not to the minimum.
    bool readsUnsigned = false;
};

/// Preset 0, which never changes, and preset 1, which any edit makes current, starting from the
/// values in force.
template <typename Settings>
class PresetBank {
public:
    explicit PresetBank(const PresetRules<Settings>& rules)
        : m_rules(rules), m_custom(rules.custom.value_or(rules.builtIn)) {}

    const Settings& Current() const { return m_isCustom ? m_custom : m_rules.builtIn; }

    /// Makes the custom preset current without changing a value, and offers it for editing.
    Settings& Customise() {
        m_custom = Current();
        m_isCustom = true;
        return m_custom;
    }

    /// Whether a parameter is one of the fields or the selector. Set and Get take no others.
    bool Holds(uint32_t index) const { return index <= m_rules.fields.size(); }

    HRESULT Set(uint32_t index, const void* value) {
        if (index == m_rules.fields.size()) return Select(ReadParam<uint32_t>(value));
        const PresetField<Settings>& field = m_rules.fields[index];
        const int64_t number = m_rules.readsUnsigned ? int64_t{ReadParam<uint32_t>(value)}
                                                     : int64_t{ReadParam<int32_t>(value)};
        Customise().*field.member = static_cast<uint32_t>(std::clamp(number, field.min, field.max));
        return S_OK;
    }

    HRESULT Get(uint32_t index, void* value) const {
        if (index == m_rules.fields.size()) return WriteParam<uint32_t>(value, m_isCustom);
        return WriteParam<uint32_t>(value, Current().*m_rules.fields[index].member);
    }

private:
    HRESULT Select(uint32_t preset) {
        if (preset > 1) return E_INVALIDARG;
        if ((preset == 1) == m_isCustom) return S_FALSE;
        if (!m_rules.custom) m_custom = Current();
        m_isCustom = preset == 1;
        return S_OK;
    }

    PresetRules<Settings> m_rules;
    Settings m_custom;
    bool m_isCustom = false;
};

constexpr ParamSpec PercentParam(ParamId id, uint32_t defaultValue) {
    return {id, ValueType::kInt32, Display::kRange, Unit::kPercent, 100, 0, 1, defaultValue};
}

constexpr ParamSpec PresetParam(ParamId id) {
    return {id, ValueType::kUint32, Display::kList, Unit::kNone, 1, 0, 1, 0};
}

constexpr ParamSpec SwitchParam(ParamId id) {
    return {id, ValueType::kBool, Display::kHidden, Unit::kNone, 1, 0, 1, 0};
}

}  // namespace sonavex::neural
