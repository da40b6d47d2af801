/*
 * Finds and loads libraries by their place beside a module, in a folder set by the host program,
 * or by plain name. The loaders return a holder, and an empty one tells the caller that nothing
 * was loaded. The chosen folder is shared by all threads, so it is read and written under a mutex.
 */
#include "framework/library_loading.h"

#include <mutex>
#include <utility>

#include "platform/system/text.h"

namespace sonavex {
namespace {

constexpr std::size_t kMaxPathLength = 259;

std::mutex g_libraryFolderMutex;
std::wstring g_libraryFolder;

std::wstring LibraryFolder() {
    const std::lock_guard lock(g_libraryFolderMutex);
    return g_libraryFolder;
}

}  // namespace

std::wstring GetModuleFolderW(ModuleHandle module) {
    return FolderOf(ModuleFileName(module));
}

std::wstring GetModuleSiblingPath(ModuleHandle module, const std::wstring& fileName) {
    // No separator is added, so the folder has to end with one.
    return GetModuleFolderW(module) + fileName;
}

std::string GetModuleSiblingPathUtf8(ModuleHandle module, const std::wstring& fileName) {
    return WideToUtf8(GetModuleSiblingPath(module, fileName));
}

CModuleHolder LoadLibraryHolder(const std::wstring& file) {
    return LoadedModule::Load(file);
}

CModuleHolder LoadLibraryInDirectory(const std::wstring& file, const std::wstring& directory) {
    SetDllDirectory(directory);
    return LoadLibraryHolder(file);
}

CModuleHolder LoadLibraryFromModuleFolder(const std::wstring& file, ModuleHandle module) {
    const std::wstring path = GetModuleSiblingPath(module, file);
    // A path of 260 characters or more is not tried at all.
    return path.size() <= kMaxPathLength ? LoadLibraryHolder(path) : CModuleHolder();
}

CModuleHolder LoadLibraryWithModuleFolderAsCwd(const std::wstring& file, ModuleHandle module) {
    if (file.starts_with(L'/')) return LoadLibraryHolder(file);
    CModuleHolder holder = LoadLibraryHolder(GetModuleSiblingPath(module, file));
    // A plain name gets a second try without the folder, but a name with a folder part does not.
    // The move is needed because the conditional would otherwise copy the holder.
    return holder || !FolderOf(file).empty() ? std::move(holder) : LoadLibraryHolder(file);
}

void SetLibraryFolder(std::wstring folder) {
    const std::lock_guard lock(g_libraryFolderMutex);
    g_libraryFolder = std::move(folder);
}

CModuleHolder LoadSonavexExLibrary() {
    const std::wstring file = L"KvSonavexEx.dll";
    // One copy serves both the test and the load, so a change by another thread cannot come
    // between them.
    const std::wstring folder = LibraryFolder();
    return folder.empty() ? LoadLibraryFromModuleFolder(file, ThisModule())
                          : LoadLibraryInDirectory(file, folder);
}

}  // namespace sonavex
