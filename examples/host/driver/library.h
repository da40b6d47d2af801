#pragma once

#include <filesystem>
#include <memory>

#include "sonavex/manager.h"

namespace sonavex::host {

/// The loaded module and its effect manager. It must outlive every effect that it creates.
class Library {
public:
    explicit Library(const std::filesystem::path& file);

    std::unique_ptr<IEffectInstance> CreateEffect(DSP_ID id) const;
    IKvSonavex& Manager() const { return *m_manager; }

private:
    std::unique_ptr<void, void (*)(void*)> m_module;
    std::unique_ptr<IKvSonavex, void (*)(IKvSonavex*)> m_manager;
};

/// The module in the lib folder beside the running program's own folder, as it is built, or else
/// where an install puts it for the program.
std::filesystem::path DefaultLibraryFile();

}  // namespace sonavex::host
