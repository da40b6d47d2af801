#include "temporary_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include "driver/error.h"

namespace sonavex::host {
namespace {

namespace fs = std::filesystem;

constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGHUP};

/// The paths of the temporary files that exist, for the signal handler, which may only read them.
/// The host writes no more than a sound file and a record at once.
std::array<std::atomic<const char*>, 4> g_unfinished{};

void RemoveUnfinished(int signal) {
    for (std::atomic<const char*>& path : g_unfinished) {
        if (const char* file = path.load()) unlink(file);
    }
    // Ends the program as the signal would have, so that the caller sees which it was.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void HandleEndingSignals() {
    static const bool handled = [] {
        struct sigaction action {};
        action.sa_handler = RemoveUnfinished;
        sigemptyset(&action.sa_mask);
        for (const int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
        for (const int signal : kEndingSignals) sigaction(signal, &action, nullptr);
        return true;
    }();
    (void)handled;
}

void Remember(const char* path) {
    HandleEndingSignals();
    for (std::atomic<const char*>& slot : g_unfinished) {
        const char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, path)) return;
    }
}

void Forget(const char* path) {
    for (std::atomic<const char*>& slot : g_unfinished) {
        const char* same = path;
        slot.compare_exchange_strong(same, nullptr);
    }
}

}  // namespace

TemporaryFile::TemporaryFile(fs::path target)
    : m_target(std::move(target)), m_path(m_target.string() + ".XXXXXX") {
    if (fs::exists(m_target) && !fs::is_regular_file(m_target))
        throw Error("cannot write " + m_target.string() + ": not a regular file");
    // Known to the handler before it exists, so that no signal can leave it behind.
    Remember(m_path.c_str());
    const int descriptor = mkstemp(m_path.data());
    if (descriptor < 0) {
        Forget(m_path.c_str());
        throw Error("cannot write " + m_target.string() + ": " + std::strerror(errno));
    }
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    close(descriptor);
}

TemporaryFile::~TemporaryFile() {
    if (m_path.empty()) return;
    unlink(m_path.c_str());
    Forget(m_path.c_str());
}

void TemporaryFile::Commit() {
    fs::rename(m_path, m_target);
    // Forgotten only once renamed: a signal in between unlinks a name that is gone.
    Forget(m_path.c_str());
    m_path.clear();
}

}  // namespace sonavex::host
