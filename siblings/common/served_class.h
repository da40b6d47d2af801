#pragma once

#include "platform/com/class_server.h"

/// Defines the entry points of a module that serves one class, as a sonavex::CompanionClass.
#define SONAVEX_SERVE_CLASS(Object, companionClass)                                         \
    extern "C" SONAVEX_EXPORT HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid, \
                                                        void** out) {                       \
        static constexpr ClassTemplate kClasses[] = {                                       \
            {#Object, (companionClass).clsid, CreateComObject<Object>}};                    \
        return GetClassObject(kClasses, clsid, iid, out);                                   \
    }                                                                                       \
    extern "C" SONAVEX_EXPORT HRESULT DllCanUnloadNow() {                                   \
        return CanUnloadNow();                                                              \
    }
