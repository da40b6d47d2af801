#pragma once

#include <algorithm>

#include "dsp/convert/polyphase_resampler.h"
#include "tests/support/signals.h"

namespace sonavex::test {

/// The recorded speech, cut where it is loudest so that it ends on a voiced stretch, and the same
/// speech going on. An effect that gives back all of a stream ends the clip as it treats those
/// frames of the longer one.
struct EndedSpeech {
    static constexpr double kMoreSeconds = 0.5;

    /// `seconds` long, ending where the loudest 30 ms of the recording end.
    EndedSpeech(uint32_t sampleRate, double seconds) : rate(sampleRate) {
        const Signal speech = AtRate(RecordedSpeech()[0], sampleRate);
        const std::size_t window = Seconds(0.03, rate);
        std::size_t loudestEnd = 0;
        double loudest = -1.0;
        for (std::size_t at = Seconds(seconds, rate);
             at + Seconds(kMoreSeconds, rate) <= speech.size(); at += window / 3) {
            double energy = 0.0;
            for (const float sample : Slice(speech, at - window, window)) energy += sample * sample;
            if (energy > loudest) loudest = energy, loudestEnd = at;
        }
        const auto first =
            speech.begin() + static_cast<std::ptrdiff_t>(loudestEnd - Seconds(seconds, rate));
        const auto last = speech.begin() + static_cast<std::ptrdiff_t>(loudestEnd);
        clip.assign(first, last);
        continued.assign(first, last + static_cast<std::ptrdiff_t>(Seconds(kMoreSeconds, rate)));
    }

    /// The last `seconds` of the clip in an effect's output.
    SignalView Ending(SignalView processed, double seconds) const {
        const std::size_t frames = Seconds(seconds, rate);
        return Slice(processed, clip.size() - frames, frames);
    }

    static Signal AtRate(const Signal& signal, uint32_t rate) {
        if (rate == kRate) return signal;
        CPolyphaseResampler resampler;
        resampler.InitFloat(1, kRate, rate);
        SampleQueue out;
        resampler.Process(signal, out);
        return {out.View().begin(), out.View().end()};
    }

    uint32_t rate;
    Signal clip;
    Signal continued;
};

}  // namespace sonavex::test
