#pragma once

#include <cstdint>

namespace sonavex {

/// The result of every interface operation. Negative values are failures.
using HRESULT = int32_t;

constexpr bool Succeeded(HRESULT result) {
    return result >= 0;
}
constexpr bool Failed(HRESULT result) {
    return result < 0;
}

inline constexpr HRESULT S_OK = 0;
/// Success with nothing to report: no change, the end of a generated signal, objects still alive.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr auto E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr auto E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr auto E_POINTER = static_cast<HRESULT>(0x80004003);
/// No format has been set, a companion module is missing, or the engine refused.
inline constexpr auto E_FAIL = static_cast<HRESULT>(0x80004005);
/// A read-only parameter, or a companion module without the COM entry points.
inline constexpr auto E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
inline constexpr auto E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);
inline constexpr auto E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr auto E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr auto CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);
inline constexpr auto REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
inline constexpr auto CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0);
inline constexpr auto CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8);
/// A format tag other than PCM, IEEE float and extensible.
inline constexpr auto VFW_E_TYPE_NOT_ACCEPTED = static_cast<HRESULT>(0x8004022A);

}  // namespace sonavex
