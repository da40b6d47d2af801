#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sonavex/result.h"

namespace sonavex {

/// The user's registrations: a tree of keys (levels joined by '\') with named text values, kept in
/// the file sonavex/registry of the XDG configuration folder. Keys and names ignore case, and the
/// empty name is a key's default value. An object is a snapshot; changes count once saved.
class RegistrationStore {
public:
    /// Empty when there is no file.
    static RegistrationStore Load();

    std::optional<std::string> Get(std::string_view key, std::string_view name) const;
    void Set(std::string_view key, std::string_view name, std::string_view value);
    /// Removes a key with all its subkeys; false when there was none.
    bool DeleteTree(std::string_view key);

    /// Replaces the file atomically. E_ACCESSDENIED when it cannot be written.
    HRESULT Save() const;

private:
    struct Entry {
        std::string key;
        std::string name;
        std::string value;

        bool Is(std::string_view otherKey, std::string_view otherName) const;
    };

    std::vector<Entry> m_entries;
};

}  // namespace sonavex
