#pragma once

#include "sonavex/com.h"

namespace sonavex {

/// A COM class that the library creates from a file beside its own module.
struct CompanionClass {
    GUID clsid;
    const wchar_t* fileName;
};

inline constexpr CompanionClass kEffectsObjectClass{
    {0xA41C6E52, 0x0B7D, 0x4C39, {0x9E, 0x21, 0x6F, 0x58, 0xD3, 0x0A, 0x7B, 0x10}}, L"KvAudFx.ax"};

/// Known to the loader, but no effect creates it and the file is not shipped.
inline constexpr CompanionClass kNoiseReductionWrapperClass{
    {0xA41C6E52, 0x0B7D, 0x4C39, {0x9E, 0x21, 0x6F, 0x58, 0xD3, 0x0A, 0x7B, 0x20}},
    L"KvAuNRWrapper.ax"};

inline constexpr CompanionClass kTimeStretcherClass{
    {0xA41C6E52, 0x0B7D, 0x4C39, {0x9E, 0x21, 0x6F, 0x58, 0xD3, 0x0A, 0x7B, 0x30}}, L"kvauts.ax"};

inline constexpr CompanionClass kLevelingObjectClass{
    {0xA41C6E52, 0x0B7D, 0x4C39, {0x9E, 0x21, 0x6F, 0x58, 0xD3, 0x0A, 0x7B, 0x40}}, L"kvvb.ax"};

}  // namespace sonavex
