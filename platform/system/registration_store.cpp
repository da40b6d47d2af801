#include "platform/system/registration_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace sonavex {
namespace {

namespace fs = std::filesystem;

// An entry is a line of three quoted texts. Keys are full of backslashes, so '%' escapes.
template <typename Text>
auto Quoted(Text& text) {
    return std::quoted(text, '"', '%');
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : int{c}; };
    return std::ranges::equal(a, b, {}, lower, lower);
}

/// Empty when the user has no configuration folder. Relative ones do not count, by XDG's rule.
fs::path StoreFile() {
    const auto absolute = [](const char* folder) { return folder && folder[0] == '/'; };
    if (const char* folder = std::getenv("XDG_CONFIG_HOME"); absolute(folder)) {
        return fs::path(folder) / "sonavex/registry";
    }
    const char* home = std::getenv("HOME");
    return absolute(home) ? fs::path(home) / ".config/sonavex/registry" : fs::path();
}

bool ReplaceFile(const fs::path& file, const std::string& content) {
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    std::string temporary = file.native() + ".XXXXXX";
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) return false;

    const bool written = write(descriptor, content.data(), content.size()) == std::ssize(content) &&
                         fsync(descriptor) == 0;
    if (close(descriptor) == 0 && written && rename(temporary.c_str(), file.c_str()) == 0) {
        return true;
    }
    unlink(temporary.c_str());
    return false;
}

}  // namespace

bool RegistrationStore::Entry::Is(std::string_view otherKey, std::string_view otherName) const {
    return EqualIgnoringCase(key, otherKey) && EqualIgnoringCase(name, otherName);
}

RegistrationStore RegistrationStore::Load() {
    RegistrationStore store;
    std::ifstream file(StoreFile());
    for (Entry entry; file >> Quoted(entry.key) >> Quoted(entry.name) >> Quoted(entry.value);) {
        store.m_entries.push_back(entry);
    }
    return store;
}

std::optional<std::string> RegistrationStore::Get(std::string_view key,
                                                  std::string_view name) const {
    for (const Entry& entry : m_entries) {
        if (entry.Is(key, name)) return entry.value;
    }
    return std::nullopt;
}

void RegistrationStore::Set(std::string_view key, std::string_view name, std::string_view value) {
    std::erase_if(m_entries, [&](const Entry& entry) { return entry.Is(key, name); });
    m_entries.push_back({std::string(key), std::string(name), std::string(value)});
}

bool RegistrationStore::DeleteTree(std::string_view key) {
    return 0 < std::erase_if(m_entries, [key](const Entry& entry) {
               return EqualIgnoringCase(std::string_view(entry.key).substr(0, key.size()), key) &&
                      (entry.key.size() == key.size() || entry.key[key.size()] == '\\');
           });
}

HRESULT RegistrationStore::Save() const {
    std::ostringstream text;
    for (const Entry& entry : m_entries) {
        text << Quoted(entry.key) << ' ' << Quoted(entry.name) << ' ' << Quoted(entry.value)
             << '\n';
    }
    const fs::path file = StoreFile();
    return !file.empty() && ReplaceFile(file, text.str()) ? S_OK : E_ACCESSDENIED;
}

}  // namespace sonavex
