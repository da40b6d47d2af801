#pragma once

#include <cstdint>

#include "sonavex/com.h"

namespace sonavex {

/// Measures clips for DSP_ID_LOUDNESS_NORMALISATION and finds one linear gain for each. The library
/// exports this class, and a companion module derives from it. The order of the operations is part
/// of the ABI.
class SONAVEX_EXPORT KvAuNormAPI {
public:
    KvAuNormAPI();
    KvAuNormAPI(const KvAuNormAPI& other);
    KvAuNormAPI& operator=(const KvAuNormAPI& other);
    virtual ~KvAuNormAPI();

    /// Sets the format of what follows and keeps the values. 32 bits are float.
    virtual HRESULT Open(uint32_t channels, uint32_t bitsPerSample, uint32_t sampleRate) = 0;
    virtual HRESULT Reserved() = 0;
    /// Closes the clip and appends its value, unless no audio came.
    virtual HRESULT EndAnalysis() = 0;
    /// Takes interleaved frames.
    virtual HRESULT Analyze(const uint8_t* samples, int32_t bytes) = 0;
    /// Closes a pending clip. The values stay readable until the next Analyze starts a new list.
    virtual HRESULT Reset() = 0;
    /// Writes as many as GetValueCount reports.
    virtual HRESULT GetValues(float* out) = 0;
    virtual HRESULT GetValueCount(int32_t* count) = 0;
};

inline constexpr wchar_t kNormaliserFile[] = L"KvAuNorm.dll";
inline constexpr char kNormaliserEntry[] = "GetKvAuNormDLL";
/// Gives an object for the caller to delete, or null. A `previous` one is handed back as it is.
using GetKvAuNormDllFn = KvAuNormAPI* (*)(KvAuNormAPI* previous);

}  // namespace sonavex
