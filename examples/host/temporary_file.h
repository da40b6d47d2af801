#pragma once

#include <filesystem>
#include <string>

namespace sonavex::host {

/// A file that is written under another name and takes the place of its target only on Commit.
/// It is removed when it is not committed, also when SIGINT, SIGTERM or SIGHUP ends the program.
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& Target() const { return m_target; }
    const std::string& Path() const { return m_path; }
    void Commit();

private:
    std::filesystem::path m_target;
    std::string m_path;
};

}  // namespace sonavex::host
