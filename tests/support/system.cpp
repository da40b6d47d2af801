/*
 * Runs shell commands, reads files and inspects the current process for tests, and gives them
 * temporary folders tied to object lifetime. A scratch configuration builds on a scratch folder,
 * so the folder exists before the environment points at it.
 */
#include "tests/support/system.h"

#include <dlfcn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "driver/library.h"

namespace sonavex::test {

namespace fs = std::filesystem;

CommandResult RunCommand(const std::string& shellCommand) {
    std::FILE* pipe = popen(shellCommand.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + shellCommand);
    std::string output;
    char buffer[16384];
    // Reading to end of file before pclose keeps the child from writing into a closed pipe.
    while (const std::size_t count = std::fread(buffer, 1, sizeof(buffer), pipe))
        output.append(buffer, count);
    const int status = pclose(pipe);
    // An exit code of 3 gives 3; death by a signal gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

fs::path BuildFolder() {
    return host::DefaultLibraryFile().parent_path().parent_path();
}

std::string ReadFile(const fs::path& file) {
    std::ostringstream content;
    content << std::ifstream(file, std::ios::binary).rdbuf();
    return content.str();
}

bool IsLoaded(const fs::path& module) {
    // RTLD_NOLOAD loads nothing, but a hit adds a reference, which dlclose drops again.
    void* handle = dlopen(module.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

std::size_t CountEntries(const fs::path& folder) {
    return std::distance(fs::directory_iterator(folder), {});
}

ScratchFolder::ScratchFolder() {
    std::string name = fs::temp_directory_path() / "sonavex-test-XXXXXX";
    // mkdtemp writes the final name over the X's in place, so it needs a mutable buffer.
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a scratch folder");
    m_path = name;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

ScratchConfiguration::ScratchConfiguration() {
    setenv("XDG_CONFIG_HOME", Path().c_str(), 1);
}

ScratchConfiguration::~ScratchConfiguration() {
    // Runs before the base destructor deletes the folder.
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace sonavex::test
