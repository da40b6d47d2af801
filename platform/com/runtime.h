#pragma once

#include <cstdint>
#include <string>

#include "platform/com/server_modules.h"
#include "sonavex/com.h"

namespace sonavex {

/// The only kind of server there is here.
inline constexpr uint32_t kInprocServerContext = 1;

/// S_OK for the calling thread's first initialisation, S_FALSE for a nested one.
HRESULT CoInitialize();
/// Balances one CoInitialize and frees the unused servers of ProcessServers. It may come on
/// another thread, whose count never goes below zero.
void CoUninitialize();

/// Creates an object of a class that is listed in the registration store.
HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, uint32_t context, const GUID& iid,
                         void** out);

/// The servers that CoCreateInstance loaded, and those that outlived their loader.
ServerModules& ProcessServers();

/// Keeps COM initialised for the lifetime of its owner.
class ComInitialisation {
public:
    ComInitialisation() { CoInitialize(); }
    ~ComInitialisation() { CoUninitialize(); }
    ComInitialisation(const ComInitialisation&) = delete;
    ComInitialisation& operator=(const ComInitialisation&) = delete;
};

/// Keys of the registration store.
std::string ClassKey(const GUID& clsid);
std::string InprocServerKey(const GUID& clsid);

}  // namespace sonavex
