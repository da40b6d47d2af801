#pragma once

#include <string_view>

#include "tests/support/hosting.h"

namespace sonavex::test {

/// Eight seconds at kRate.
const Signal& CleanSpeech();

/// `signal` with `noise` added, `ratioDb` below it.
Signal AtRatio(SignalView signal, SignalView noise, double ratioDb);

/// Rumble below 150 Hz that swells and dies down about once a second.
Signal Wind(std::size_t frames);
/// The same rumble at one level.
Signal SteadyWind(std::size_t frames);

/// Runs a catalogue recipe on an effect that the test has made itself.
Sound RunOn(std::unique_ptr<IEffectInstance> effect, const host::EffectEntry& entry,
            const Sound& input, std::vector<std::string> settings = {});

/// The older de-wind effect, which the catalogue does not list, with its models beside `module`.
Sound RunOlderDeWind(const std::filesystem::path& module, const Sound& input,
                     std::vector<std::string> settings = {});

}  // namespace sonavex::test
