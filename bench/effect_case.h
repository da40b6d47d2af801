#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/hosting.h"

namespace sonavex::bench {

/// Makes `frames` frames of 48 kHz stereo.
using Material = std::function<test::Sound(std::size_t frames)>;

test::Sound Music(std::size_t frames);
test::Sound NoisySpeech(std::size_t frames);

/// One effect doing real work, driven by the example host's recipe.
struct EffectCase {
    std::string effect;
    std::vector<std::string> settings;
    /// The speed to reach, in multiples of real time.
    double target;
    Material input = Music;
    /// Tells several cases of one effect apart.
    std::string variant = {};
    Material reference = {};
    double seconds = 10.0;
    uint32_t bits = test::kFloatSamples;

    std::string Name() const { return variant.empty() ? effect : effect + '/' + variant; }
};

/// A file adds its cases by defining one of these.
struct EffectCases {
    EffectCases(std::initializer_list<EffectCase> cases);
    static std::vector<EffectCase>& All();
};

/// A case with its audio made.
class PreparedCase {
public:
    PreparedCase(const EffectCase& effectCase, double seconds);

    /// Runs the effect on `repeats` copies of the audio in a row and returns the seconds spent
    /// inside it.
    double Run(std::size_t repeats = 1);
    const host::Clip& Input() const { return m_input; }

private:
    const EffectCase& m_case;
    host::Clip m_input;
    host::Clip m_reference;
};

}  // namespace sonavex::bench
