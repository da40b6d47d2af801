#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace sonavex {

/// A folder for working files with predictable names, held against other LockedFolders in any
/// process. It keeps no file open, so the number of files is not bound by the descriptor limit, and
/// it never reads or writes through a link that someone has put in a file's place.
///
/// Names are plain file names. Several threads may work on different files at once.
class LockedFolder {
public:
    /// Null when the folder cannot be opened or is held already.
    static std::unique_ptr<LockedFolder> Open(const std::string& path);

    /// Takes the descriptor over.
    explicit LockedFolder(int descriptor) : m_descriptor(descriptor) {}
    ~LockedFolder();
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

    /// Replaces whatever has the name by a file of zeros that only its owner can open.
    [[nodiscard]] bool Create(const std::string& name, uint64_t sizeBytes) const;
    /// Each is false unless every byte was moved.
    [[nodiscard]] bool Write(const std::string& name, uint64_t offset,
                             std::span<const std::byte> bytes) const;
    [[nodiscard]] bool Read(const std::string& name, uint64_t offset,
                            std::span<std::byte> bytes) const;

private:
    int m_descriptor;
};

}  // namespace sonavex
