#pragma once

#include <filesystem>
#include <string>

namespace sonavex::test {

struct CommandResult {
    int status;
    std::string output;  ///< Standard output; add "2>&1" for the errors.
};

CommandResult RunCommand(const std::string& shellCommand);

/// The build folder that holds lib/, bin/ and doubles/.
std::filesystem::path BuildFolder();

std::string ReadFile(const std::filesystem::path& file);
bool IsLoaded(const std::filesystem::path& module);
/// The number of entries in a folder, such as /proc/self/task or /proc/self/fd.
std::size_t CountEntries(const std::filesystem::path& folder);

/// A new empty folder that is removed again with all it holds.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return m_path / name;
    }

private:
    std::filesystem::path m_path;
};

/// Points the registration store at a scratch folder for a while.
class ScratchConfiguration : public ScratchFolder {
public:
    ScratchConfiguration();
    ~ScratchConfiguration();
};

}  // namespace sonavex::test
