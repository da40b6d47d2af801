#pragma once

#include <array>
#include <cstdint>

namespace sonavex {

class CCpuDetect {
public:
    enum Feature { kMmx, kSse, kSse2, kSse3, kSsse3, kSse41, kSse42, kAvx2, kFeatureCount };
    using Features = std::array<bool, kFeatureCount>;

    /// What the processor offers, less what the registration store's "InstructionSet" mask (bit i
    /// for feature i) withholds from this host executable.
    static Features DetectFeatures();
    /// Indices 0 to 6 are the features up to SSE4.2, and 8 is AVX2.
    static bool HasFeature(int32_t index);

    static bool IsGenuineIntel();
    static const wchar_t* GetIntelGeneration();
    /// The label for the family and model in EAX of leaf 1.
    static const wchar_t* IntelGenerationOf(uint32_t signature);
};

bool IsIntelAvx2OnWin81OrLater();

}  // namespace sonavex
