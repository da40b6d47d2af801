#pragma once

#include <string_view>

namespace sonavex::host {

/// A few words on what a parameter that the user sets does, or nothing where there are none.
std::string_view NoteOn(std::string_view effect, std::string_view parameter);

}  // namespace sonavex::host
