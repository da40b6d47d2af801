#include "platform/com/class_server.h"
#include "server/kv_sonavex.h"

namespace sonavex {
namespace {

constexpr ClassTemplate kClasses[] = {
    {"Kavrelo Sonavex Library", CLSID_KvSonavex, KvSonavex::CreateInstance},
};

}  // namespace

extern "C" {

SONAVEX_EXPORT HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid, void** out) {
    return GetClassObject(kClasses, clsid, iid, out);
}

/// Effect instances are not counted: the host deletes them before it unloads the module.
SONAVEX_EXPORT HRESULT DllCanUnloadNow() {
    return CanUnloadNow();
}

SONAVEX_EXPORT HRESULT DllRegisterServer() {
    return RegisterServer(kClasses);
}

SONAVEX_EXPORT HRESULT DllUnregisterServer() {
    return UnregisterServer(kClasses);
}
}

}  // namespace sonavex
