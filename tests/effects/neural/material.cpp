/*
 * Makes the speech, wind and mixtures that the neural effect tests feed in, and runs effects that
 * are not made from the catalogue. Wind is SteadyWind with a moving level. RunOlderDeWind builds
 * its own effect and entry and hands both to RunOn, which converts the sound to a host clip and
 * back.
 */
#include "tests/effects/neural/material.h"

#include <cmath>
#include <numbers>
#include <sstream>

#include "driver/recipes/common.h"
#include "effects/neural/older_de_wind/fx_de_wind.h"
#include "tests/support/meters.h"

namespace sonavex::test {

const Signal& CleanSpeech() {
    static const Signal speech = Speech(Seconds(8));
    return speech;
}

Signal AtRatio(SignalView signal, SignalView noise, double ratioDb) {
    // With the signal at -20 dB, the noise at 0 dB and a ratio of 5, the noise is scaled by -25
    // dB.
    return Mix(signal, noise, std::pow(10.0, (RmsDb(signal) - RmsDb(noise) - ratioDb) / 20));
}

Signal SteadyWind(std::size_t frames) {
    const double pole = std::exp(-2 * std::numbers::pi * 150 / kRate);
    Signal wind = WhiteNoise(1.0, frames, 7);
    double first = 0, second = 0;
    for (float& sample : wind) {
        // Two one-pole low-passes in a row, so the noise falls by about 12 dB per octave well
        // above 150 Hz.
        first += (1 - pole) * (sample - first);
        second += (1 - pole) * (first - second);
        sample = static_cast<float>(second);
    }
    return wind;
}

Signal Wind(std::size_t frames) {
    Signal wind = SteadyWind(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double seconds = static_cast<double>(i) / kRate;
        // The exponential keeps the factor positive, between e^-1.5 and e^1.5, about 0.22 to 4.5.
        wind[i] = static_cast<float>(
            wind[i] * std::exp(std::sin(5.0 * seconds) + 0.5 * std::sin(1.9 * seconds)));
    }
    return wind;
}

Sound RunOn(std::unique_ptr<IEffectInstance> effect, const host::EffectEntry& entry,
            const Sound& input, std::vector<std::string> settings) {
    host::Clip source = ToClip(input), output;
    std::ostringstream report;
    host::Run(std::move(effect), entry, {.settings = std::move(settings)}, source, output, report);
    return ToSound(output);
}

Sound RunOlderDeWind(const std::filesystem::path& module, const Sound& input,
                     std::vector<std::string> settings) {
    const host::EffectEntry entry{DSP_ID_DEWIND, "older-de-wind", "",
                                  "strength residual-level cutoff preset .last-block preview",
                                  host::recipes::PassWithLastBlock<FxDeWind::kLastBlock>};
    const LoadedModule loaded = LoadedModule::Load(module.wstring());
    return RunOn(std::make_unique<FxDeWind>(loaded.Handle()), entry, input, std::move(settings));
}

}  // namespace sonavex::test
