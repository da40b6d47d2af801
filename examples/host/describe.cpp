/*
 * Prints the help texts for the catalogue and for single effects. ListEffects needs only the
 * table, whereas DescribeEffect creates the effect and asks it for ranges and defaults, so those
 * come from the effect itself. Names, notes and options come from the host's own tables and are
 * joined to the effect's answers by parameter index.
 */
#include "describe.h"

#include <algorithm>
#include <array>
#include <iomanip>

#include "driver/catalogue.h"
#include "driver/param_text.h"
#include "parameter_notes.h"

namespace sonavex::host {
namespace {

// setw pads but never cuts, so names must stay shorter than this. The longest now,
// transient-preservation, has 22 characters.
constexpr int kNameWidth = 24;

std::string UnitOf(const ParamInfo& info, const ParamRange& range) {
    // Indexed by the value of ParamUnit, so the order must follow that enum; at() throws for a
    // unit beyond the table.
    static constexpr std::array kUnits{"",       " dB", " %",  "",    " s",      " semitones",
                                       " bytes", "",    " ms", " Hz", " degrees"};
    // A percentage that runs from 0 to 1 is really a fraction, and "0 to 1 %" would mislead.
    const bool isFraction = info.unit == ParamUnit::kPercent && range.max <= 1.0;
    return isFraction ? "" : kUnits.at(static_cast<std::size_t>(info.unit));
}

std::string DescribeValues(const ParamInfo& info) {
    const std::optional<ParamRange> range = RangeOf(info);
    if (!range) return IsNumber(info) ? "a number" : "a record";
    const double initial = ToNumber(info, info.defaultValue);
    if (info.valueType == ParamValueType::kBool)
        return std::string("on or off, default ") + (initial != 0 ? "on" : "off");
    return FormatNumber(range->min) + " to " + FormatNumber(range->max) + UnitOf(info, *range) +
           ", default " + FormatNumber(initial);
}

}  // namespace

void ListEffects(std::ostream& out) {
    std::vector<EffectEntry> entries(Catalogue().begin(), Catalogue().end());
    // Sorts a copy, because the catalogue itself is constant and ordered by family.
    std::ranges::sort(entries, {}, &EffectEntry::id);
    for (const EffectEntry& entry : entries) {
        out << std::right << std::setw(2) << entry.id << "  " << std::left << std::setw(kNameWidth)
            << entry.name << entry.summary << '\n';
    }
}

void DescribeEffect(const Library& library, const EffectEntry& entry, std::ostream& out) {
    const auto effect = library.CreateEffect(entry.id);
    const AudioFormat format = FloatFormat(48000, 2);
    effect->SetInputType(&format);  // some ranges follow the format

    out << entry.name << " (id " << entry.id << "): " << entry.summary << '\n' << std::left;
    const std::vector<std::string_view> names = Split(entry.parameters);
    // Position in the list is the parameter's index, so names marked with a dot are counted and
    // printed as well.
    for (uint32_t index = 0; index < names.size(); ++index) {
        const bool isDriven = names[index].starts_with('.');
        const std::string_view name = names[index].substr(isDriven ? 1 : 0);
        const std::string_view note = isDriven ? "" : NoteOn(entry.name, name);
        out << "  " << std::setw(4) << index << std::setw(kNameWidth) << name
            << DescribeValues(InfoOf(*effect, index)) << (note.empty() ? "" : "; ") << note
            << (isDriven ? " (handled by this host)" : "") << '\n';
    }
    for (const std::string_view option : Split(entry.options)) {
        // For learn=START:END this prints learn in the name column and START:END beside it. Each
        // option needs its equals sign, or the whole text would appear in both columns.
        const std::size_t equals = option.find('=');
        const std::string_view name = option.substr(0, equals);
        const std::string_view note = NoteOn(entry.name, name);
        out << "      " << std::setw(kNameWidth) << name << option.substr(equals + 1)
            << (note.empty() ? "" : "; ") << note << '\n';
    }
}

}  // namespace sonavex::host
