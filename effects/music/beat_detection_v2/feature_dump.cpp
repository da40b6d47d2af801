/*
 * Writes chosen values to one text file per known key, and silently ignores keys whose file is not
 * open.
 */
#include "effects/music/beat_detection_v2/feature_dump.h"

namespace sonavex::CoreBeat {
namespace {

constexpr const char* kKeys[] = {
    "bd_onset_degree",
    "bd_onset_degree_mean",
    "bd_onset_degree_th",
    "bd_onset_energy",
    "bd_onset_energy_mean",
    "bd_onset_energy_th",
    "sd_noise_energy",
    "sd_noise_energy_mean",
    "sd_noise_energy_th",
    "sd_noise",
    "sd_noise_mean",
    "sd_noise_th",
    "sd_noise_increase_bin_ratio",
};

}  // namespace

void FeatureDump::Open(const char* prefix) {
    // Closes the old files first, since the same prefix would reopen the same names.
    m_files.clear();
    if (!prefix) return;
    for (const char* key : kKeys) {
        const std::string name = std::string(prefix) + "_" + key + ".txt";
        // A file that fails to open gets no entry, so Write never meets a null handle.
        if (std::FILE* file = std::fopen(name.c_str(), "w")) m_files[key].reset(file);
    }
}

void FeatureDump::Write(const std::string& key, float value) {
    const auto found = m_files.find(key);
    if (found != m_files.end()) std::fprintf(found->second.get(), "%f\n", value);
}

}  // namespace sonavex::CoreBeat
