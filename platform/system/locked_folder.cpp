#include "platform/system/locked_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sonavex {
namespace {

bool IsOwnPlainFile(int file) {
    struct stat status {};
    return fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
           status.st_nlink == 1;
}

/// Opens a file for the length of one `use`.
template <typename Use>
bool WithFile(int folder, const std::string& name, int flags, Use use) {
    // Without O_NONBLOCK a planted pipe would hang the call.
    const int file = openat(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                            S_IRUSR | S_IWUSR);
    if (file < 0) return false;
    const bool used = use(file);
    return close(file) == 0 && used;
}

/// `transfer` is pread or pwrite.
template <typename Transfer, typename Byte>
bool TransferAll(Transfer transfer, int file, uint64_t offset, std::span<Byte> bytes) {
    if (!IsOwnPlainFile(file)) return false;
    while (!bytes.empty()) {
        const ssize_t moved =
            transfer(file, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (moved < 0 && errno == EINTR) continue;
        if (moved <= 0) return false;
        bytes = bytes.subspan(moved);
        offset += moved;
    }
    return true;
}

}  // namespace

std::unique_ptr<LockedFolder> LockedFolder::Open(const std::string& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    auto folder = std::make_unique<LockedFolder>(descriptor);
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) return nullptr;
    return folder;
}

LockedFolder::~LockedFolder() {
    close(m_descriptor);
}

bool LockedFolder::Create(const std::string& name, uint64_t sizeBytes) const {
    unlinkat(m_descriptor, name.c_str(), 0);  // if anything stays, O_EXCL fails
    return WithFile(m_descriptor, name, O_WRONLY | O_CREAT | O_EXCL,
                    [&](int file) { return ftruncate(file, static_cast<off_t>(sizeBytes)) == 0; });
}

bool LockedFolder::Write(const std::string& name, uint64_t offset,
                         std::span<const std::byte> bytes) const {
    return WithFile(m_descriptor, name, O_WRONLY,
                    [&](int file) { return TransferAll(pwrite, file, offset, bytes); });
}

bool LockedFolder::Read(const std::string& name, uint64_t offset,
                        std::span<std::byte> bytes) const {
    return WithFile(m_descriptor, name, O_RDONLY,
                    [&](int file) { return TransferAll(pread, file, offset, bytes); });
}

}  // namespace sonavex
