/*
 * Finds a short explanation for a parameter of an effect, given both names. Names that look like a
 * frequency band are answered first, with one sentence that serves them all; the rest are looked
 * up in a constant table, from top to bottom, where the first row that fits wins. A name without a
 * row gives an empty text and no error, so a parameter can be added elsewhere before it is
 * explained here. Nothing is allocated or changed: the texts are literals, so a result stays valid
 * for as long as the program runs, and lookups may run at the same time.
 */
#include "parameter_notes.h"

#include <algorithm>
#include <cctype>

namespace sonavex::host {
namespace {

// One row of the table. The rows are brace-initialised by position, and all three members have the
// same type, so the compiler does not notice when two of them are swapped; such a row would just
// never be found under the intended names. The views own nothing and must therefore point at
// literals or at the constants below, not at strings built at run time.
struct Note {
    // Compared whole and with regard to case, so "Fade" does not find the rows of "fade". If it is
    // empty, the row applies to whichever effect is asked about. Such a general row belongs below
    // those of single effects, because the search stops at the first match and would otherwise
    // hide a more specific row for the same parameter.
    std::string_view effect;
    // Not unique by itself: "start" occurs under fade, pan-ramp and gain-ramp, and means a balance
    // in one and a gain in the others. Unlike the effect, it has no wildcard; an empty name here
    // would match only an empty query. A name that begins with a digit and ends in "hz" would be
    // useless in a row, since the band check answers it before the table is searched.
    std::string_view parameter;
    // Handed out unchanged, so it has to read well by itself. The rows keep to one style: a phrase
    // that begins in lower case or with a number and has no full stop at the end. Where a
    // parameter is a choice, the phrase gives the numbers with their meanings, as in "0 sine, 1
    // triangle".
    std::string_view text;
};

// Defined ahead of the table, like the other shared texts, because the table is constexpr and its
// initialiser can use only constants that are already defined. It suits a preset whose numbers are
// not explained one by one.
constexpr std::string_view kStoredSettings = "a stored set of the other settings";
// Shared by the preset rows of de-wind, de-reverb, denoise-general and spectral-recovery, so a
// change in the wording reaches all four. It does not fit every preset: here custom is 1, while
// room-reverb, noise-gate and chorus have it at 0, stereo-expander at 7 and dialog-contour at 5.
// Check which number means custom before using it for another effect.
constexpr std::string_view kModelPreset =
    "0 the default, 1 custom, which setting another parameter selects";
// Used by the preview rows of de-wind and denoise-general. The preview rows of de-reverb and
// spectral-recovery carry texts of their own, so an edit here does not reach them.
constexpr std::string_view kPreview = "processes the mean of all channels only";
// Used by the lfo-offset rows of chorus, phaser and flanger, which all count the offset in frames.
// The phaser also has a phase parameter, described separately as a place in the cycle, so the two
// should not share this text.
constexpr std::string_view kSweepStart = "in frames: where the sweep starts";

// clang-format off
constexpr Note kNotes[] = {
    {"pitch-shift", "step", "the shift"},
    {"equaliser", "preset",
     "0 custom (setting a band selects it), 1 flat, 2 bass boost, 3 bass cut, 4 treble boost, "
     "5 treble cut, 6 loudness, 7 speech, 8 rock, 9 pop, 10 jazz, 11 classical, 12 dance, "
     "13 acoustic, 14 small speakers, 15 radio"},
    {"room-reverb", "size", "the size of the room, in thousandths"},
    {"room-reverb", "decay", "the reverberation time, from 0.2 s (0) to 3 s (1)"},
    {"room-reverb", "amount", "the reverberation that is added to the input"},
    {"room-reverb", "wet", "fades from the input (0) to the input with the reverberation (1)"},
    {"room-reverb", "preset", "0 custom, which any other setting selects; 1 to 4 stored settings"},
    {"telephone-voice", "curve", "which of its two fixed equaliser curves"},
    {"radio-voice", "curve", "which of its two fixed equaliser curves"},
    {"noise-reduction", "strength", "how much the noise is reduced; 0 is not quite a bypass"},
    {"noise-reduction", "mode", "1 also cuts the lowest 500 Hz or so, in proportion to the strength"},
    {"time-stretch", "speed", "a factor: 2 plays twice as fast; 0.5 to 2 while the pitch is kept"},
    {"time-stretch", "keep-pitch", "off resamples, which moves the pitch with the speed"},
    {"volume-boost", "boost", "the gain, in whole decibels"},
    {"silence", "duration", "how long the silence is"},
    {"noise", "duration", "how long the noise is"},
    {"noise", "type", "0 white, 1 pink, 2 random walk"},
    {"fade", "start", "the gain at the start"},
    {"fade", "end", "the gain at the end"},
    {"fade", "length", "the fade's length, counting float samples as 16-bit"},
    {"volume-leveler", "amount", "-1 evens the level out, 0 changes nothing, 1 doubles the differences"},
    {"pan-ramp", "start", "the balance at the start: -1 left, 0 centre, 1 right"},
    {"pan-ramp", "end", "the balance at the end"},
    {"pan-ramp", "length", "the ramp's length; the frames after it are dropped"},
    {"gain-ramp", "start", "the gain at the start"},
    {"gain-ramp", "end", "the gain at the end"},
    {"gain-ramp", "length", "the ramp's length; the frames after it are dropped"},
    {"de-click", "sensitivity", "how readily a sound is taken for a click"},
    {"upmix", "channels", "the output's: 2, 6 (5.1) or 8 (7.1)"},
    {"upmix", "mode", "the image: 0 normal, 1 wide, 2 narrow"},
    {"noise-gate", "threshold", "the peak level at which the gate opens; it closes 3 dB below"},
    {"noise-gate", "attack", "how fast the gate opens"},
    {"noise-gate", "release", "how fast it closes"},
    {"noise-gate", "hold", "how long it stays open once the level has fallen"},
    {"noise-gate", "preset", "0 custom, 1 to 4 stored settings"},
    {"de-hum", "frequency", "the hum's fundamental, which mode 1 finds"},
    {"de-hum", "harmonics", "the number of notches: at the fundamental and at each harmonic above"},
    {"de-hum", "slope", "how far the level rises towards the last harmonic, which narrows the upper notches"},
    {"de-hum", "mode", "0 removes the hum, 1 finds its frequency first, 2 gives only the hum"},
    {"de-hum", "level", "at the notches' edges: 0 dB lets everything through, lower widens the notches"},
    {"de-hum", "width", "a sharpness without unit: higher is a narrower notch"},
    {"de-hum", "preset",
     "0 and 2: 50 Hz with 8 harmonics, 1: 50 Hz alone, 3: 60 Hz alone, 4: 60 Hz with 8 "
     "harmonics; 5, as read, none of them"},
    {"chorus", "voices", "the number of delayed copies"},
    {"chorus", "delay", "the delay of the copies"},
    {"chorus", "voice-level", "the level around which those of the copies are spread"},
    {"chorus", "rate", "how fast the delays sweep"},
    {"chorus", "depth", "how far they sweep"},
    {"chorus", "lfo-offset", kSweepStart},
    {"chorus", "preset", "0 custom, 1 to 6 stored settings"},
    {"chorus", "dry", "the gain of the input in the mix"},
    {"chorus", "wet", "the gain of the copies in the mix"},
    {"phaser", "stages", "the number of all-pass stages"},
    {"phaser", "mix", "fades from the input (0) to the phased signal (1)"},
    {"phaser", "rate", "how fast the notches sweep"},
    {"phaser", "phase", "where in its cycle the sweep starts"},
    {"phaser", "depth", "how far the notches sweep"},
    {"phaser", "feedback", "how much of the output goes round again, and with which sign"},
    {"phaser", "lfo-offset", kSweepStart},
    {"phaser", "preset", "0 custom, 1 to 7 stored settings"},
    {"flanger", "delay", "the delay around which it sweeps"},
    {"flanger", "depth", "how far the delay sweeps"},
    {"flanger", "feedback", "how much of the output goes round again, and with which sign"},
    {"flanger", "mix", "the delayed signal against the input, which are mixed 1 : mix"},
    {"flanger", "rate", "how fast the delay sweeps"},
    {"flanger", "waveform", "the shape of the sweep: 0 sine, 1 triangle"},
    {"flanger", "stereo-phase", "how much later each further channel reads the sweep, in periods"},
    {"flanger", "lfo-offset", kSweepStart},
    {"flanger", "preset", "0 custom, 1 to 5 stored settings"},
    {"eq-echo", "preset", "0 custom, which any other setting selects; 1 to 5 stored settings"},
    {"eq-echo", "delay", "the time between echoes"},
    {"eq-echo", "decay", "the level of each echo against the one before"},
    {"de-hiss", "mode", "0 learns, 1 removes, 2 gives only what is removed"},
    {"de-hiss", "estimator", "0 learns a flat profile from the part of the spectrum that carries signal, 1 a level per bin between low-frequency and high-frequency"},
    {"de-hiss", "low-frequency", "the lower edge of the band that estimator 1 learns"},
    {"de-hiss", "high-frequency", "the upper edge of that band (the example sets it to 192000 unless it is given)"},
    {"de-hiss", "hold", "an open bin closes over 2 x hold - 1 frames"},
    {"de-hiss", "smoothing", "an open bin lifts smoothing - 1 neighbours on each side"},
    {"de-hiss", "knee", "how softly the reduction sets in at the lowest bin; none at the highest"},
    {"de-hiss", "reduction", "how far a closed bin is lowered, before smoothing"},
    {"de-hiss", "floor-offset", "added to the profile, on top of a fixed 30 dB"},
    {"de-hiss", "preset", "1 to 3 stored settings; each makes the profile flat"},
    {"voice-changer", "semitone-shift", "the semitone stage, which also raises the formants"},
    {"voice-changer", "step", "the semitone stage's shift"},
    {"voice-changer", "fine-pitch", "the fine pitch stage, with its formant control"},
    {"voice-changer", "semitones", "the fine pitch stage's shift"},
    {"voice-changer", "formant", "0 raises the formants, 1 lowers them, 0.5 keeps them; with the fine pitch and another stage on"},
    {"voice-changer", "preset", "while only the fine pitch is on: 0 none, 1 low (-7 semitones), 2 high (+5.6), 3 highest (+11)"},
    {"voice-changer", "robot", "the robot stage"},
    {"voice-changer", "mono", "processes the first channel and sends it to all"},
    {"delay", "time", "the time between echoes"},
    {"delay", "dry", "the level of the input"},
    {"delay", "delayed", "the level of the echoes"},
    {"delay", "feedback", "how much of each echo comes back; above 100 the echoes grow"},
    {"delay", "position", "the time again, on a roughly logarithmic scale"},
    {"compressor", "limiter-threshold", "the level above which the limiter acts"},
    {"compressor", "limiter-ratio", "how strongly the limiter holds the level down"},
    {"compressor", "limiter-attack", "how fast the gain moves, either way, while the limiter acts"},
    {"compressor", "limiter-release", "how fast it moves back once the limiter stops acting"},
    {"compressor", "threshold", "the level above which the compressor acts"},
    {"compressor", "ratio", "how strongly the compressor narrows the range"},
    {"compressor", "attack", "how fast the gain moves, either way, while the compressor acts"},
    {"compressor", "release", "how fast it moves back once the compressor stops acting"},
    {"compressor", "expander-threshold",
     "the level below which the expander acts; it never acts below -32 dB"},
    {"compressor", "expander-ratio", "how strongly the expander widens the range"},
    {"compressor", "expander-attack", "how fast the gain moves, either way, while the expander acts"},
    {"compressor", "expander-release", "how fast it moves back once the expander stops acting"},
    {"compressor", "output-gain", "the gain after all three stages"},
    {"de-noise", "mode", "0 removes, 1 learns, 2 gives only what is removed"},
    {"de-noise", "strength", "scales the profile, by 2 at 1 down to 0.4 at 5"},
    {"de-noise", "floor", "leaves the noise 3 dB (1) to 30 dB (5) down"},
    {"de-clip", "threshold", "the clip level, which the example finds first unless it is given"},
    {"de-clip", "level", "one less than the fewest refinement passes"},
    {"stereo-expander", "width", "100 keeps the image, 0 is mono, more widens it"},
    {"stereo-expander", "pan", "turns the image, to the left below 0; any pan but 0 starts 3 dB down"},
    {"stereo-expander", "preset", "0 to 6 stored settings, 7 custom"},
    {"pitch-bend", "range", "the bend at the top of the curve (y = 1)"},
    {"pitch-bend", "smooth", "smooths the curve, from its next change on"},
    {"de-plosive", "cutoff", "the top of the band that is lowered"},
    {"de-plosive", "sensitivity", "how readily a sound is taken for a pop"},
    {"de-plosive", "strength", "how far the bass is lowered"},
    {"de-plosive", "preset", "0 to 4 stored settings, 5 custom, which any other setting selects"},
    {"remix", "target-length", "the length to plan for"},
    {"remix", "tolerance", "how near the target counts as reached"},
    {"remix", "variation", "0 the best plan, higher values others"},
    {"tailor", "pitch", "the shift, with the tempo kept"},
    {"tailor", "tempo", "a factor on the speed, with the pitch kept"},
    {"tailor", "rate", "the playing rate as a factor, which moves tempo and pitch together"},
    {"ambience-match", "mode", "0 fills the gaps with the learnt room, 1 learns, 2 gives the room alone"},
    {"ambience-match", "gain", "the level of the added ambience, in dB"},
    {"ambience-match", "memory-budget", "a pass that needs as much is kept in files in temp-folder"},
    {"dialog-contour", "preset", "0 flat, 1 high start, 2 falling end, 3 low start, 4 rising end, 5 custom"},
    {"dialog-contour", "smoothing", "smooths the contour"},
    {"dialog-contour", "formant-follow", "moves the formants with the pitch, or against it below 0"},
    {"dialog-contour", "offset", "added to the whole contour"},
    {"de-wind", "strength", "how much of the wind is removed"},
    {"de-wind", "residual-level", "how much of a smoothed background is put back"},
    {"de-wind", "cutoff", "wind is removed below it; nothing above it changes"},
    {"de-wind", "preset", kModelPreset},
    {"de-wind", "preview", kPreview},
    {"ducking", "start-time", "where the track lies on the timeline"},
    {"ducking", "sensitivity", "a threshold from -60 dB (0) up to -3 dB (100)"},
    {"music-balance", "vocals", "the level of the vocals; -30 dB or below mutes them"},
    {"music-balance", "accompaniment", "the level of the rest; below -30 dB mutes it"},
    {"beats", "period", "in ms: the beats of the level nearest to it are listed; 0 lists every beat"},
    {"de-reverb", "strength", "how much of the reverberation is removed"},
    {"de-reverb", "residual-level", "how much of a smoothed ambience is put back"},
    {"de-reverb", "preset", kModelPreset},
    {"de-reverb", "preview", "processes a mono mix only"},
    {"de-click-ar", "threshold", "in standard deviations of the prediction error, above which a sample is damaged"},
    {"de-click-ar", "merge-distance", "in samples: damage this close together is repaired as one"},
    {"de-click-ar", "click-length", "in samples: the longest click that is repaired"},
    {"de-click-ar", "preset", kStoredSettings},
    {"de-click-ar", "link", "gives every channel the output of the first"},
    {"pitch-shift-v2", "pitch", "the shift, also in fractions of a semitone"},
    {"pitch-shift-v2", "transient-preservation", "0 separates no attacks, 1 separates them always"},
    {"time-stretch-v2", "mono", "stretches the first channel and copies it to the others"},
    {"time-stretch-v2", "speed", "a factor: 2 plays twice as fast"},
    {"time-stretch-v2", "keep-pitch", "off resamples, which moves the pitch with the speed"},
    {"denoise-general", "strength", "how much of the noise is removed"},
    {"denoise-general", "residual-level", "how much of a smoothed background is put back"},
    {"denoise-general", "preset", kModelPreset},
    {"denoise-general", "preview", kPreview},
    {"reverb", "reverberance", "how long the reverberation lasts"},
    {"reverb", "room-scale", "the size of the room"},
    {"reverb", "wet", "the level of the reverberation"},
    {"reverb", "preset", "1 to 4 stored settings; reads 0 once another setting has been made"},
    {"reverb", "pre-delay", "the time before the reverberation sets in"},
    {"reverb", "hf-damping", "how much faster the highs die away"},
    {"reverb", "stereo-depth", "kept, but not heard"},
    {"reverb", "dry", "the level of the input"},
    {"spectral-recovery", "cutoff",
     "where the rebuilt band begins; learnt from the sound unless it or preset is given"},
    {"spectral-recovery", "crossfade", "the width of the blend below the cutoff, in steps of 12 Hz"},
    {"spectral-recovery", "restored-level", "the level of the rebuilt band"},
    {"spectral-recovery", "preset", kModelPreset},
    {"spectral-recovery", "preview", "processes the mean of all channels only"},
    {"eq-match", "strength", "how much of the difference is matched: 1 all of it"},
    {"leveler", "target", "the loudness to hold, in LUFS"},
    {"leveler", "range", "the spread of loudness that is left"},

    // The example's own options
    {"", "learn", "the seconds of the input, or of --reference, to learn from"},
    {"convert", "rate", "the output's rate"},
    {"convert", "channels", "the output's channel count"},
    {"convert", "bits", "the output's samples"},
    {"ambience-match", "temp-folder", "where a pass that exceeds memory-budget is kept"},
};
// clang-format on

/// "31hz", "1khz": the bands of the equalisers.
bool IsBand(std::string_view parameter) {
    // The test for emptiness must come first, because front() on an empty view is undefined. The
    // cast is needed as well: isdigit takes only values of unsigned char or EOF, and a plain char
    // may be negative for bytes beyond ASCII. Only the two ends of the name are looked at: "31hz"
    // and "1khz" pass, "hz" fails at the digit, and "31Hz" fails because the ending is compared
    // with regard to case. Whatever stands between them is accepted.
    return !parameter.empty() && std::isdigit(static_cast<unsigned char>(parameter.front())) &&
           parameter.ends_with("hz");
}

}  // namespace

// Both names must be spelt as in the table. NoteOn("pan-ramp", "end") gives "the balance at the
// end", while NoteOn("fade", "end") gives "the gain at the end". An empty result means that there
// is no note, so a caller that puts punctuation around the text should test for it first. The
// arguments are only read during the call, and the result does not refer to them, so they may be
// temporaries.
std::string_view NoteOn(std::string_view effect, std::string_view parameter) {
    // The effect plays no part here, so a parameter of any effect whose name has this form gets
    // the same sentence. That spares the table a row for each band of each equaliser. It also
    // means that a new parameter such as "50hz" that is not a band gain would be described wrongly
    // unless this test is narrowed.
    if (IsBand(parameter)) return "the gain of the octave band around that frequency";
    // A linear search, so its cost grows with the table, and the order of the rows decides between
    // several that fit. The rows need not be sorted, and those of one effect need not stand
    // together. As the table is a named array and not a temporary, the result is a plain pointer
    // into it that stays valid after the search.
    const auto note = std::ranges::find_if(kNotes, [&](const Note& candidate) {
        // The parentheses matter, since && binds more tightly than ||. Without them the effect
        // alone would be enough for a match, and asking for the "length" of "fade" would stop at
        // that effect's first row and return "the gain at the start".
        return (candidate.effect == effect || candidate.effect.empty()) &&
               candidate.parameter == parameter;
    });
    // When nothing fits, the search returns the end of the array, which must not be dereferenced,
    // so this comparison has to come before the text is read. The empty view is written with its
    // type because a bare pair of braces cannot be an operand of the conditional. Otherwise only
    // the view is copied, not its characters.
    return note == std::end(kNotes) ? std::string_view{} : note->text;
}

}  // namespace sonavex::host
