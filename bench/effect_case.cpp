/*
 * Turns a registered case into audio and times the host's run over it. PreparedCase makes the
 * input, and the reference if the case has one, in its constructor, so that Run can be repeated on
 * the same audio. Run wraps the input in a RepeatedClip, which plays it several times in a row
 * without a longer copy, and discards what the effect puts out. The case must outlive its
 * PreparedCase, which holds a reference to it.
 */
#include "bench/effect_case.h"

#include <algorithm>
#include <sstream>

namespace sonavex::bench {
namespace {

class RepeatedClip final : public host::Source {
public:
    RepeatedClip(const host::Clip& clip, std::size_t repeats) : m_clip(clip), m_repeats(repeats) {}

    const AudioFormat& Format() const override { return m_clip.Format(); }
    std::size_t Frames() const override { return m_clip.Frames() * m_repeats; }
    void Read(std::size_t first, std::span<uint8_t> block) override {
        // The modulo finds the place inside one copy; later rounds of the loop begin at the clip's
        // first byte. With 480 frames of 8 bytes, first = 1000 starts at frame 40, byte 320.
        auto bytes = m_clip.Bytes().subspan(first % m_clip.Frames() * Format().nBlockAlign);
        for (; !block.empty(); bytes = m_clip.Bytes()) {
            const std::size_t count = std::min(bytes.size(), block.size());
            std::copy_n(bytes.begin(), count, block.begin());
            block = block.subspan(count);
        }
    }

private:
    const host::Clip& m_clip;
    std::size_t m_repeats;
};

}  // namespace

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
    // Made on the first call, so the static EffectCases of other files can add to it in whatever
    // order they are constructed.
    static std::vector<EffectCase> cases;
    return cases;
}

PreparedCase::PreparedCase(const EffectCase& effectCase, double seconds)
    : m_case(effectCase),
      m_input(test::ToClip(effectCase.input(test::Seconds(seconds)), effectCase.bits)) {
    if (m_case.reference)
        m_reference = test::ToClip(m_case.reference(test::Seconds(m_case.seconds)), m_case.bits);
}

double PreparedCase::Run(std::size_t repeats) {
    RepeatedClip input(m_input, repeats);
    const host::Request request{.settings = m_case.settings,
                                .reference = m_case.reference ? &m_reference : nullptr};
    host::DiscardingSink output;
    std::ostringstream report;
    return host::Run(test::TheLibrary(), host::FindEffect(m_case.effect), request, input, output,
                     report)
        .busySeconds;
}

}  // namespace sonavex::bench
