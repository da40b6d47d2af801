#pragma once

#include <span>
#include <string_view>

namespace sonavex::host {

/// A few words on a parameter, or on an option of the example's own. An empty effect name serves
/// every effect that has the parameter.
struct ParameterNote {
    std::string_view effect;
    std::string_view parameter;
    std::string_view text;
};

/// Every note, besides the one that all octave bands share.
std::span<const ParameterNote> ParameterNotes();

/// A few words on what a parameter that the user sets does, or nothing where there are none.
std::string_view NoteOn(std::string_view effect, std::string_view parameter);

}  // namespace sonavex::host
