#pragma once

#include <string>

#include "platform/system/module.h"

namespace sonavex {

/// Owns a loaded library and frees it when destroyed. Empty when the library did not load.
using CModuleHolder = LoadedModule;

/// Ends with a separator; empty when the module's file name cannot be read.
std::wstring GetModuleFolderW(ModuleHandle module);
std::wstring GetModuleSiblingPath(ModuleHandle module, const std::wstring& fileName);
std::string GetModuleSiblingPathUtf8(ModuleHandle module, const std::wstring& fileName);
inline std::wstring MakeModulePathW(ModuleHandle module, const std::wstring& fileName) {
    return GetModuleSiblingPath(module, fileName);
}

CModuleHolder LoadLibraryHolder(const std::wstring& file);
/// `directory` stays the DLL search directory afterwards.
CModuleHolder LoadLibraryInDirectory(const std::wstring& file, const std::wstring& directory);
/// Empty too when the path would exceed 259 characters.
CModuleHolder LoadLibraryFromModuleFolder(const std::wstring& file, ModuleHandle module);
/// Loads as if the module's folder were the working directory, which itself never changes.
CModuleHolder LoadLibraryWithModuleFolderAsCwd(const std::wstring& file, ModuleHandle module);
inline void FreeLibraryHolder(CModuleHolder& holder) {
    holder = {};
}

/// Sets the process-wide folder of the inference-factory library; empty means beside this module.
void SetLibraryFolder(std::wstring folder);
/// Neither of the two places falls back to the other.
CModuleHolder LoadSonavexExLibrary();

}  // namespace sonavex
