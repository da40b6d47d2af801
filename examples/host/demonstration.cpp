#include "demonstration.h"

#include <cmath>
#include <iomanip>
#include <numbers>

#include "driver/catalogue.h"

namespace sonavex::host {
namespace {

constexpr uint32_t kRate = 48000;

double LevelDb(std::span<const float> samples) {
    double energy = 0.0;
    for (const float sample : samples) energy += sample * sample;
    return 10.0 * std::log10(energy / static_cast<double>(samples.size()));
}

}  // namespace

void Demonstrate(const Library& library, std::ostream& out) {
    std::vector<float> tone(kRate);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<float>(
            0.25 * std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / kRate));
    }
    Clip input(kRate, 1, tone);
    Clip output;
    Run(library, FindEffect("volume-boost"), {.settings = {"boost=6"}}, input, output, out);
    out << std::fixed << std::setprecision(1) << "volume-boost with boost=6 took a tone from "
        << LevelDb(input.Samples()) << " dBFS to " << LevelDb(output.Samples()) << " dBFS.\n";
}

}  // namespace sonavex::host
