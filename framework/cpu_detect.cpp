#include "framework/cpu_detect.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "framework/diagnostics.h"
#include "platform/system/machine.h"
#include "platform/system/module.h"
#include "platform/system/registration_store.h"
#include "platform/system/text.h"

namespace sonavex {
namespace {

constexpr std::array<const char*, CCpuDetect::kFeatureCount> kFeatureNames{
    "MMX", "SSE", "SSE2", "SSE3", "SSSE3", "SSE41", "SSE42", "AVX2"};

template <typename... Bits>
bool AllSet(uint32_t word, Bits... bits) {
    return ((word >> bits & 1) && ...);
}

CCpuDetect::Features ProbeProcessor() {
    const CpuIdLeaf basic = ReadCpuId(1);
    const bool avx2 = AllSet(basic.ecx, 27, 28) && AllSet(ReadCpuId(7).ebx, 3, 5, 8) &&
                      AllSet(ReadExtendedControlRegister0(), 1, 2);
    return {
        AllSet(basic.edx, 23), AllSet(basic.edx, 25), AllSet(basic.edx, 26), AllSet(basic.ecx, 0),
        AllSet(basic.ecx, 9),  AllSet(basic.ecx, 19), AllSet(basic.ecx, 20), avx2};
}

std::optional<uint32_t> ReadFeatureMask() {
    const std::string host = std::filesystem::path(WideToUtf8(ExecutableFileName())).stem();
    const auto text = RegistrationStore::Load().Get(
        "HKEY_LOCAL_MACHINE\\SoftWare\\Kavrelo\\CpuDetect\\" + host, "InstructionSet");
    if (!text || text->empty()) return std::nullopt;
    char* end = nullptr;
    const auto mask = static_cast<uint32_t>(std::strtoul(text->c_str(), &end, 0));
    return *end == '\0' ? std::optional(mask) : std::nullopt;
}

}  // namespace

CCpuDetect::Features CCpuDetect::DetectFeatures() {
    Features features = ProbeProcessor();
    if (const std::optional<uint32_t> mask = ReadFeatureMask()) {
        const char* highest = "None";
        for (std::size_t i = 0; i < features.size(); ++i) {
            features[i] = features[i] && AllSet(*mask, i);
            if (features[i]) highest = kFeatureNames[i];
        }
        DebugPrintA("CPUDetect : The highest instruction is %s.\n", highest);
    }
    return features;
}

bool CCpuDetect::HasFeature(int32_t index) {
    const Features features = DetectFeatures();
    return index == 8 ? features[kAvx2] : index >= kMmx && index <= kSse42 && features[index];
}

bool CCpuDetect::IsGenuineIntel() {
    const CpuIdLeaf leaf = ReadCpuId(0);
    const uint32_t vendor[] = {leaf.ebx, leaf.edx, leaf.ecx};
    return std::memcmp(vendor, "GenuineIntel", sizeof(vendor)) == 0;
}

const wchar_t* CCpuDetect::GetIntelGeneration() {
    return IsGenuineIntel() ? IntelGenerationOf(ReadCpuId(1).eax) : L"Not an Intel CPU";
}

const wchar_t* CCpuDetect::IntelGenerationOf(uint32_t signature) {
    const uint32_t family = ((signature >> 8 & 0xF) + (signature >> 20 & 0xFF)) % 256;
    const uint32_t model = (signature >> 16 & 0xF) * 16 + (signature >> 4 & 0xF);
    const uint32_t key = family * 256 + model;
    const auto among = [key](std::initializer_list<uint32_t> keys) {
        return std::ranges::count(keys, key) > 0;
    };
    if (among({0x63A, 0x63E})) return L"IVB";
    if (among({0x63C, 0x63F, 0x645, 0x646})) return L"SNB";
    if (among({0x63D, 0x647, 0x64F, 0x656})) return L"BDW";
    if (among({0x64E, 0x655, 0x65E})) return L"SKL";
    if (among({0x68E, 0x69E})) return L"KBL";
    return key > 0x69E ? L"Higher Unknown" : L"Lower Unknown";
}

bool IsIntelAvx2OnWin81OrLater() {
    const OsVersion version = GetOsVersion();
    const bool recent = version.major > 6 || (version.major == 6 && version.minor >= 3);
    return recent && CCpuDetect::IsGenuineIntel() && CCpuDetect::HasFeature(8);
}

}  // namespace sonavex
