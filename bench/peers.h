#pragma once

#include <string_view>

namespace sonavex::bench {

/// A command line around a filter. With `idleFilter` it only starts, reads in.wav and writes.
struct Tool {
    std::string_view before;
    std::string_view after;
    std::string_view idleFilter;
};

inline constexpr Tool kFfmpeg{"ffmpeg -nostdin -v error -i in.wav -af '",
                              "' -c:a pcm_f32le -f null -", "anull"};
inline constexpr Tool kSox{"sox -V1 -D in.wav -n ", "", ""};
inline constexpr Tool kSoundStretch{"soundstretch in.wav /dev/null ", "", ""};
/// For tools without an idle mode, sox's time for copying the file stands in.
inline constexpr Tool kCommand{"", "", "sox -V1 in.wav out.wav"};
inline constexpr Tool kAnalyser{"", "", "sox -V1 in.wav -n"};

struct Peer {
    std::string_view effectCase;
    const char* label;
    Tool tool;
    std::string_view filter;
};

// clang-format off
inline constexpr Peer kPeers[] = {
    // Built in
    {"noise/white", "sox synth", kSox, "synth whitenoise"},
    {"noise/pink", "sox synth", kSox, "synth pinknoise"},
    {"noise/walk", "sox synth", kSox, "synth brownnoise"},
    {"fade", "sox fade", kSox, "fade t 120"},
    {"gain-ramp", "ffmpeg afade", kFfmpeg, "afade=t=in:d=120"},
    {"reverse", "sox reverse", kSox, "reverse"},
    {"noise-gate", "ffmpeg agate", kFfmpeg, "agate=threshold=0.05"},
    {"chorus", "sox chorus, 4 voices", kSox,
     "chorus 0.6 0.5 43 0.8 0.6 2.4 -s 38 0.74 0.3 1.4 -t 48 0.86 0.9 3.4 -s 33 0.68 1.2 0.4 -t"},
    {"phaser", "ffmpeg aphaser (a delay, not all-passes)", kFfmpeg, "aphaser"},
    {"flanger", "sox flanger", kSox, "flanger 3.7 2 68 100 9"},
    {"convert/rate-down", "sox rate", kSox, "rate 44100"},
    {"convert/rate-up", "sox rate", kSox, "rate 48000"},

    // Served by companion modules

    // Noise reduction
    {"noise-reduction", "ffmpeg afftdn, tracking", kFfmpeg, "afftdn=tn=1"},
    {"de-hiss", "ffmpeg afftdn", kFfmpeg, "afftdn"},
    {"de-noise", "sox noiseprof and noisered", kCommand,
     "sox -V1 in.wav -n trim 0 1.5 noiseprof | sox -V1 in.wav out.wav noisered"},

    // Repair

    // Model-based

    // Time and pitch

    // Voice
    {"voice-changer/fine-pitch", "ffmpeg rubberband", kFfmpeg,
     "rubberband=pitch=1.3819:channels=together"},
    {"voice-changer/all-stages", "ffmpeg rubberband, then afftfilt as a robot (two stages of four)", kFfmpeg,
     "rubberband=pitch=0.9439:formant=preserved,"
     "afftfilt=real=hypot(re\\,im):imag=0:win_size=1024:overlap=0.5"},
    {"dialog-contour", "ffmpeg rubberband, formants kept (a fixed shift)", kFfmpeg,
     "rubberband=pitch=1.1225:formant=preserved"},

    // Dynamics, equalisation and space
    {"volume-boost", "sox vol", kSox, "vol 6dB"},

    // Music analysis
};
// clang-format on

}  // namespace sonavex::bench
