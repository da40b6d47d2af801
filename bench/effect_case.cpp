#include "bench/effect_case.h"

#include <sstream>

namespace sonavex::bench {

test::Sound Music(std::size_t frames) {
    return test::Music(frames);
}

test::Sound NoisySpeech(std::size_t frames) {
    const test::Signal speech = test::Speech(frames);
    return test::Stereo(test::Mix(speech, test::WhiteNoise(0.01, frames, 1)),
                        test::Mix(speech, test::WhiteNoise(0.01, frames, 2)));
}

EffectCases::EffectCases(std::initializer_list<EffectCase> cases) {
    All().insert(All().end(), cases);
}

std::vector<EffectCase>& EffectCases::All() {
    static std::vector<EffectCase> cases;
    return cases;
}

PreparedCase::PreparedCase(const EffectCase& effectCase, double seconds)
    : m_case(effectCase),
      m_input(test::ToClip(effectCase.input(test::Seconds(seconds)), effectCase.bits)) {
    if (m_case.reference)
        m_reference = test::ToClip(m_case.reference(test::Seconds(m_case.seconds)), m_case.bits);
}

double PreparedCase::Run() {
    const host::Request request{.settings = m_case.settings,
                                .reference = m_case.reference ? &m_reference : nullptr};
    host::DiscardingSink output;
    std::ostringstream report;
    return host::Run(test::TheLibrary(), host::FindEffect(m_case.effect), request, m_input, output,
                     report)
        .busySeconds;
}

}  // namespace sonavex::bench
