/*
 * Holds two families of low-pass filters and picks one by sample rate and bandwidth. Each family
 * is sorted by its upper bandwidth and ends with an entry that takes any value, and the lookup
 * depends on both.
 */
#include "effects/restoration/declick/low_pass_tables.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/numeric/vector_math.h"
#include "platform/numeric/windows.h"

namespace sonavex::declick {
namespace {

constexpr uint32_t kAnyBandwidth = UINT32_MAX;

struct LowPass {
    uint32_t upToKhz;
    std::vector<float> taps;
};

/// A Hamming-windowed sinc. The frequency is in cycles per sample.
std::vector<float> Design(std::size_t length, double gain, double halfGainFrequency) {
    std::vector<float> taps = numeric::HammingWindow(length);
    for (std::size_t n = 0; n < length; ++n) {
        const double fromCentre = static_cast<double>(n) - static_cast<double>(length - 1) / 2.0;
        const double x = 2.0 * std::numbers::pi * halfGainFrequency * fromCentre;
        // At the centre of an odd length x is zero and the sinc is 1, so the tap keeps its window
        // value.
        if (x != 0.0) taps[n] *= static_cast<float>(std::sin(x) / x);
    }
    // The taps are scaled to add up to the gain, which is thus the filter's response to a constant
    // signal.
    numeric::Scale(taps, static_cast<float>(gain / numeric::Sum(taps)), taps);
    return taps;
}

std::span<const LowPass> FamilyFor48k() {
    // Built once, on the first call, and kept afterwards, so spans of the taps stay valid.
    static const LowPass family[] = {
        {5, Design(31, 1.001, 0.105)},
        {6, Design(32, 1.090, 0.118)},
        {7, Design(26, 0.913, 0.130)},
        {8, Design(32, 1.000, 0.133)},
        {9, Design(20, 0.901, 0.136)},
        {10, Design(25, 1.000, 0.155)},
        {12,
         {0.0018f, -0.0003f, -0.0239f, -0.0633f, -0.0500f, 0.0875f, 0.2948f, 0.3974f, 0.2948f,
          0.0875f, -0.0500f, -0.0633f, -0.0239f, -0.0003f, 0.0018f}},
        {14, Design(23, 1.000, 0.217)},
        {kAnyBandwidth, Design(20, 1.000, 0.238)},
    };
    return family;
}

std::span<const LowPass> FamilyForOtherRates() {
    static const LowPass family[] = {
        {5, Design(31, 1.038, 0.158)},
        {7, Design(25, 0.904, 0.131)},
        {8, Design(20, 0.897, 0.136)},
        {9, Design(17, 0.929, 0.144)},
        {10, Design(29, 1.000, 0.190)},
        {12, Design(31, 1.000, 0.234)},
        {kAnyBandwidth, Design(30, 1.000, 0.338)},
    };
    return family;
}

}  // namespace

std::span<const float> LowPassFor(uint32_t sampleRate, uint32_t bandwidthKhz) {
    const std::span<const LowPass> family =
        sampleRate == 48000 ? FamilyFor48k() : FamilyForOtherRates();
    // Without this case, the search would give 0 the narrowest filter.
    if (bandwidthKhz == 0) return family.back().taps;
    // Finds the first entry that reaches the bandwidth: at 48 kHz, 11 takes the entry for 12, and
    // 20 takes the last one. The search cannot run off the end.
    return std::ranges::lower_bound(family, bandwidthKhz, {}, &LowPass::upToKhz)->taps;
}

}  // namespace sonavex::declick
