/*
 * Cuts one passage of recorded speech twice, once stopping at the cut and once running on, and
 * compares what an effect made of the two. RecordedVoiceEnding chooses the place at the
 * recording's own rate, resamples that stretch once, and slices both versions from the same
 * buffer, so their common frames are identical. The measures rely on this: frame i of `alone` is
 * set against frame i of `continued`. The silence counters look at `alone`.
 */
#include "tests/support/ended_voice.h"

#include <algorithm>
#include <cmath>

namespace sonavex::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
/// The window that the cut ends on where it ends on the loudest stretch.
constexpr double kLoudestSeconds = 0.05;
constexpr std::size_t kRightLagFrames = 3;
constexpr double kRightGain = 0.8;

/// Where a cut of the recording ends on its loudest `kLoudestSeconds`, leaving `more` after it.
std::size_t LoudestEnd(SignalView speech, std::size_t length, std::size_t more, uint32_t rate) {
    // `length` must be at least this window, because the first window starts at `length - window`.
    const std::size_t window = Seconds(kLoudestSeconds, rate);
    std::size_t end = length;
    double loudest = -1.0;
    // Candidates start at `length`, so that a whole cut fits before them, and stop where `more` no
    // longer fits after them. When none fits, the result is `length`.
    for (std::size_t at = length; at + more <= speech.size(); at += Seconds(0.01, rate)) {
        double energy = 0.0;
        for (const float x : Slice(speech, at - window, window)) energy += double{x} * x;
        // The strict comparison keeps the earliest of equally loud places, and the start value of
        // -1 lets even a silent one be taken.
        if (energy > loudest) loudest = energy, end = at;
    }
    return end;
}

}  // namespace

Signal Resampled(SignalView signal, uint32_t fromRate, uint32_t toRate) {
    if (fromRate == toRate) return Signal(signal.begin(), signal.end());
    // From 48000 to 16000 Hz the step is 3, the cutoff 0.45 / 3 = 0.15 of the input rate, which is
    // 7200 Hz, and the filter reaches 96 * 3 = 288 input frames to each side. Going up in rate,
    // the cutoff stays at 0.45 and the reach at 96.
    const double step = static_cast<double>(fromRate) / toRate;  // input frames per output frame
    const double cutoff = 0.45 * std::min(1.0, 1.0 / step);      // of the input rate
    const auto halfTaps = static_cast<std::ptrdiff_t>(std::ceil(96 * std::max(1.0, step)));
    Signal out(static_cast<std::size_t>(static_cast<double>(signal.size()) / step));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double centre = static_cast<double>(i) * step;
        const auto nearest = static_cast<std::ptrdiff_t>(std::floor(centre));
        double sum = 0.0;
        for (std::ptrdiff_t k = nearest - halfTaps; k <= nearest + halfTaps; ++k) {
            // Frames beyond the ends count as zero, so the output fades within one filter reach of
            // either end.
            if (k < 0 || k >= std::ssize(signal)) continue;
            const double x = static_cast<double>(k) - centre;
            // The value at x = 0 is the limit of the sinc, where the division would be 0 / 0.
            const double sinc = x == 0.0 ? 2 * cutoff : std::sin(2 * kPi * cutoff * x) / (kPi * x);
            // |x| stays below halfTaps + 1, where the window reaches zero, so the outermost taps
            // still have a small positive weight.
            const double hann = 0.5 + 0.5 * std::cos(kPi * x / static_cast<double>(halfTaps + 1));
            sum += sinc * hann * signal[static_cast<std::size_t>(k)];
        }
        out[i] = static_cast<float>(sum);
    }
    return out;
}

EndedVoice RecordedVoiceEnding(const VoiceCut& cut) {
    // The file is read on the first call and kept for later ones; just its first channel is used.
    static const Sound kRecording = RecordedSpeech();
    const SignalView whole = kRecording[0];
    const uint32_t from = kRecording.rate;
    const std::size_t length = Seconds(cut.seconds, from), more = Seconds(cut.moreSeconds, from);
    const std::size_t first = cut.startSeconds ? Seconds(*cut.startSeconds, from)
                                               : LoudestEnd(whole, length, more, from) - length;
    // A margin on each side keeps the filter's edges out of the cut.
    const std::size_t margin = std::min<std::size_t>(first, 4096);
    const Signal around =
        Resampled(Slice(whole, first - margin, length + more + 2 * margin), from, cut.rate);
    // The margin's length in frames of the new rate, which is where the cut begins in `around`.
    const std::size_t start = Seconds(static_cast<double>(margin) / from, cut.rate);
    const auto make = [&](double seconds) {
        const std::size_t frames = Seconds(seconds, cut.rate);
        const SignalView left = Slice(around, start, frames);
        Sound sound{cut.rate, {Signal(left.begin(), left.end())}};
        // Reading from 3 frames earlier makes the right channel sound 3 frames later. The minimum
        // keeps the unsigned subtraction from wrapping when the cut has no margin before it.
        if (cut.stereo)
            sound.channels.push_back(Scaled(
                Slice(around, start - std::min(start, kRightLagFrames), frames), kRightGain));
        return sound;
    };
    return {make(cut.seconds), make(cut.seconds + cut.moreSeconds)};
}

double LevelDb(const Sound& sound, std::size_t first, std::size_t count) {
    double energy = 0.0;
    for (const Signal& channel : sound.channels)
        for (const float x : Slice(channel, first, count)) energy += double{x} * x;
    // The mean is taken over `count` frames per channel even if the sound is shorter, and digital
    // silence gives minus infinity.
    return 10 * std::log10(energy / static_cast<double>(count * sound.channels.size()));
}

EndedOutputs::LevelGap EndedOutputs::LevelGapDb(std::size_t first, std::size_t count,
                                                std::size_t pieceFrames) const {
    // Positive gaps mean that `alone` is the quieter one. A remainder shorter than a piece enters
    // just the overall figure: 1000 frames in pieces of 300 give three pieces. A piece silent in
    // both sounds yields NaN, which std::max passes over as its second argument.
    LevelGap gap{LevelDb(continued, first, count) - LevelDb(alone, first, count), -INFINITY};
    for (std::size_t at = first; at + pieceFrames <= first + count; at += pieceFrames)
        gap.worstDb = std::max(
            gap.worstDb, LevelDb(continued, at, pieceFrames) - LevelDb(alone, at, pieceFrames));
    return gap;
}

double EndedOutputs::EqualityDb(std::size_t first, std::size_t count) const {
    double sound = 0.0, difference = 0.0;
    for (std::size_t c = 0; c < alone.channels.size(); ++c) {
        // The indices are not clamped, so both sounds need first + count frames in each channel.
        for (std::size_t i = first; i < first + count; ++i) {
            const double a = alone[c][i], b = continued[c][i];
            sound += b * b;
            difference += (a - b) * (a - b);
        }
    }
    // Identical frames, silent ones included, give infinity instead of a division by zero.
    return difference == 0.0 ? INFINITY : 10 * std::log10(sound / difference);
}

namespace {

bool IsSilentFrame(const Sound& sound, std::size_t frame) {
    return std::ranges::all_of(sound.channels,
                               [&](const Signal& channel) { return channel[frame] == 0.0f; });
}

}  // namespace

std::size_t EndedOutputs::LeadingSilence() const {
    // A wholly silent output yields its full length here, as it does in TrailingSilence.
    std::size_t frames = 0;
    while (frames < alone.Frames() && IsSilentFrame(alone, frames)) ++frames;
    return frames;
}

std::size_t EndedOutputs::TrailingSilence() const {
    std::size_t frames = 0;
    while (frames < alone.Frames() && IsSilentFrame(alone, alone.Frames() - 1 - frames)) ++frames;
    return frames;
}

std::size_t LongestSilentRun(SignalView signal) {
    std::size_t longest = 0, run = 0;
    // A non-zero sample resets the run: 0 0 1 0 gives runs of 1, 2, 0, 1 and the answer 2.
    for (const float x : signal) longest = std::max(longest, run = x == 0.0f ? run + 1 : 0);
    return longest;
}

}  // namespace sonavex::test
