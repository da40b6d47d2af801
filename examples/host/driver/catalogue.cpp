/*
 * Holds one constant row for each effect the host offers, and finds rows by name or id. A row ties
 * the effect's id to a name and summary for people, the names of its parameters, the recipe
 * function that runs it and the text of that recipe's own options, with a layout and a Samples
 * value where the row gives them. Callers either walk the whole table through Catalogue, as
 * ListEffects does, or fetch one row with FindEffect and pass it on, as Demonstrate does when it
 * calls Run.
 */
#include "driver/catalogue.h"

#include <string>

#include "driver/recipes/beats_classic.h"
#include "driver/recipes/beats_v2.h"
#include "driver/recipes/builtin.h"
#include "driver/recipes/common.h"
#include "driver/recipes/dynamics.h"
#include "driver/recipes/hosted.h"
#include "driver/recipes/neural.h"
#include "driver/recipes/noise.h"
#include "driver/recipes/remix.h"
#include "driver/recipes/repair.h"
#include "driver/recipes/timepitch.h"
#include "driver/recipes/voice.h"
#include "sonavex/params/de_plosive.h"
#include "sonavex/params/de_reverb.h"

namespace sonavex::host {
namespace {

using namespace recipes;

// clang-format off
constexpr EffectEntry kEffects[] = {
    // Built in
    {DSP_ID_SILENCE, "silence", "Makes silence in the input's format",
     "duration", Generate, "", Layout::kInterleaved, Samples::kFilesOwn},
    {DSP_ID_NOISE, "noise", "Makes white, pink or random-walk noise in the input's format",
     "duration type", Generate, "", Layout::kInterleaved},
    {DSP_ID_FADE, "fade", "Fades between two levels",
     "start end length", Ramp, "", Layout::kInterleaved, Samples::kFilesOwn},
    {DSP_ID_REVERSE, "reverse", "Plays backwards",
     "", Reverse, "", Layout::kInterleaved, Samples::kFilesOwn},
    {DSP_ID_PAN_RAMP, "pan-ramp", "Moves the balance between left and right",
     "start end length", Ramp, "", Layout::kInterleaved},
    {DSP_ID_GAIN_RAMP, "gain-ramp", "Moves the gain between two values",
     "start end length", Ramp, "", Layout::kInterleaved},
    {DSP_ID_NOISE_GATE, "noise-gate", "Silences what stays below a threshold",
     "threshold attack release hold preset", PassInWholeBlocks, "", Layout::kInterleaved},
    {DSP_ID_CHORUS, "chorus", "Adds swept, delayed voices",
     "voices delay voice-level rate depth lfo-offset preset dry wet", OnePass},
    {DSP_ID_PHASER, "phaser", "Sweeps notches through the spectrum",
     "stages mix rate phase depth feedback lfo-offset preset", OnePass},
    {DSP_ID_FLANGER, "flanger", "Mixes in a short swept delay",
     "delay depth feedback mix rate waveform stereo-phase lfo-offset preset", OnePass},
    {DSP_ID_FORMAT_CONVERSION, "convert", "Changes sample width, channel count and rate",
     ".output-format", ConvertFormat, "rate=HZ channels=1..8 bits=8|16|24|32|float",
     Layout::kInterleaved, Samples::kFilesOwn},

    // Served by companion modules
    {DSP_ID_EQUALISER, "equaliser", "Ten octave bands, with presets",
     "preset 31hz 63hz 125hz 250hz 500hz 1khz 2khz 4khz 8khz 16khz", OnePass, {},
     Layout::kInterleaved, Samples::kFilesOwn},
    {DSP_ID_ROOM_REVERB, "room-reverb", "Adds the reverberation of a room",
     "size decay amount wet preset", OnePass, {}, Layout::kInterleaved, Samples::kFilesOwn},
    {DSP_ID_TELEPHONE_VOICE, "telephone-voice", "Makes a voice sound as on the telephone",
     "curve", OnePass, {}, Layout::kInterleaved, Samples::kFilesOwn},
    {DSP_ID_RADIO_VOICE, "radio-voice", "Makes a voice sound as from a small radio",
     "curve", OnePass, {}, Layout::kInterleaved, Samples::kFilesOwn},
    {DSP_ID_TIME_STRETCH, "time-stretch", "Changes the speed, with or without the pitch",
     "speed keep-pitch", PassAndDrain, {}, Layout::kInterleaved, Samples::kFilesOwn},
    {DSP_ID_VOICE_REMOVAL, "voice-removal", "Removes the centre of a stereo image above the bass",
     "", OnePass, {}, Layout::kInterleaved, Samples::kFilesOwn},
    {DSP_ID_VOLUME_LEVELER, "volume-leveler", "Narrows or widens the differences in level",
     "amount .pass", LevelVolume, {}, Layout::kInterleaved},
    {DSP_ID_UPMIX, "upmix", "Turns mono, stereo or 5.1 into stereo, 5.1 or 7.1",
     "channels mode", Upmix, {}, Layout::kInterleaved, Samples::kFilesOwn},
    {DSP_ID_LOUDNESS_NORMALISATION, "normalise", "Brings the overall loudness to -23 LUFS",
     ".pass .clip .values", NormaliseLoudness, {}, Layout::kInterleaved},
    {DSP_ID_EQ_ECHO, "eq-echo", "Adds a train of equalised echoes",
     "preset 31hz 63hz 125hz 250hz 500hz 1khz 2khz 4khz 8khz 16khz delay decay .unused", OnePass},
    {DSP_ID_LEVELER, "leveler", "Holds the loudness near a target throughout",
     ".pass target range", LevelLoudness},

    // Noise reduction
    {DSP_ID_NOISE_REDUCTION, "noise-reduction", "Finds and reduces steady noise by itself",
     "strength mode", PassAndDrain, {}, Layout::kInterleaved},
    {DSP_ID_DEHISS, "de-hiss", "Removes hiss below a preset or learned floor",
     "mode estimator low-frequency high-frequency hold smoothing knee reduction floor-offset "
     ".end-of-stream .profile .bin-count preset", DeHiss, "learn=START:END"},
    {DSP_ID_DENOISE, "de-noise", "Subtracts a learned noise spectrum",
     ".last-block mode .profile-size .profile strength floor", DeNoise, "learn=START:END"},

    // Repair
    {DSP_ID_DECLICKV2, "de-click", "Patches clicks quickly and limits the bandwidth",
     "sensitivity", PassAndDrain, {}, Layout::kInterleaved, Samples::kFilesOwn},
    {DSP_ID_DEHUM, "de-hum", "Removes mains hum; mode=1 finds its frequency first",
     "frequency harmonics slope mode level width preset", DeHum},
    {DSP_ID_DECLIP, "de-clip", "Rebuilds clipped peaks",
     ".mode threshold level .flush", DeClip},
    {DSP_ID_DEPLOSIVE, "de-plosive", "Softens the pops of p and b",
     ".last-block cutoff sensitivity strength preset",
     PassWithLastBlock<params::de_plosive::kLastBlock>},
    {DSP_ID_DECLICK_AR, "de-click-ar", "Removes clicks by autoregressive interpolation",
     "threshold merge-distance click-length preset link", DeClickAr},

    // Model-based
    {DSP_ID_DEWIND, "de-wind", "Removes wind rumble below a cutoff",
     "strength residual-level cutoff preset preview", PassAndDrain},
    {DSP_ID_MUSIC_BALANCE, "music-balance", "Sets the levels of vocals and accompaniment",
     "vocals accompaniment", BalanceMusic},
    {DSP_ID_DEREVERB, "de-reverb", "Reduces reverberation",
     "strength residual-level preset .last-block preview",
     PassWithLastBlock<params::de_reverb::kLastBlock>},
    {DSP_ID_DENOISE_GENERAL, "denoise-general", "Removes background noise without a profile",
     "strength residual-level preset preview", PassAndDrain},
    {DSP_ID_SPECTRAL_RECOVERY, "spectral-recovery", "Rebuilds a missing high band",
     "cutoff crossfade restored-level preset preview .learn", RecoverSpectrum},

    // Time and pitch
    {DSP_ID_PITCH_SHIFT, "pitch-shift", "Shifts the pitch by whole semitones, cheaply",
     "step", PassAndDrain, {}, Layout::kInterleaved, Samples::kFilesOwn},
    {DSP_ID_PITCH_SHIFT_V2, "pitch-shift-v2", "Shifts the pitch finely and keeps the attacks",
     "pitch transient-preservation", PassAndDrain},
    {DSP_ID_TIME_STRETCH_V2, "time-stretch-v2", "Changes the speed, with or without the pitch",
     "mono speed keep-pitch", PassAndDrain},
    {DSP_ID_AUDIO_TAILOR, "tailor", "Changes tempo, playback rate and pitch independently",
     ".flush pitch tempo rate", Tailor, {}, Layout::kInterleaved},
    {DSP_ID_PITCH_BEND, "pitch-bend", "Bends pitch and speed along a curve, like a tape",
     ".selection .feed-range .points .preset range .output-length .curve-view smooth", BendPitch,
     "preset=0..5 curve=X:Y,X:Y,..."},

    // Voice
    {DSP_ID_VOICE_CHANGER, "voice-changer", "Changes the pitch and character of a voice",
     "semitone-shift step fine-pitch semitones formant preset robot .last-process mono",
     ChangeVoice},
    {DSP_ID_DIALOG_CONTOUR, "dialog-contour", "Reshapes the intonation of speech",
     ".selection .progress .points preset smoothing formant-follow .view offset .current-pitch",
     ReshapeContour, "curve=X:Y,X:Y,..."},

    // Dynamics, equalisation and space
    {DSP_ID_VOLUME_BOOST, "volume-boost", "Raises the level and clips at full scale",
     "boost", OnePass},
    {DSP_ID_DELAY, "delay", "Adds echoes with feedback",
     "time dry delayed feedback position", OnePass},
    {DSP_ID_COMPRESSOR, "compressor", "Limits, compresses and expands the dynamic range",
     "limiter-threshold limiter-ratio limiter-attack limiter-release "
     "threshold ratio attack release "
     "expander-threshold expander-ratio expander-attack expander-release output-gain", OnePass},
    {DSP_ID_STEREO_EXPANDER, "stereo-expander", "Widens, narrows or rotates the stereo image",
     "width pan preset", OnePass},
    {DSP_ID_AMBIANCE_MATCH, "ambience-match", "Fills gaps with the tone of a learnt room",
     ".last-block mode .profile .profile-size gain .learn-length memory-budget .temp-folder",
     MatchAmbience, "learn=START:END temp-folder=PATH"},
    {DSP_ID_DUCKING, "ducking", "Finds the stretches under which to lower another track",
     "start-time sensitivity .segment-count .segments", FindDuckingSegments, "",
     Layout::kInterleaved, Samples::kFilesOwn},
    {DSP_ID_REVERB, "reverb", "Adds the reverberation of a room",
     "reverberance room-scale wet preset pre-delay hf-damping stereo-depth dry", OnePass},
    {DSP_ID_EQ_MATCH, "eq-match", "Gives a recording the tonal balance of a reference",
     ".mode .reference-spectrum .target-spectrum .learnt-spectrum strength", MatchEqualisation},

    // Music analysis
    {DSP_ID_REMIX, "remix", "Plans the song to a target length from its repetitions, and cuts it",
     "target-length tolerance variation .end-of-input .analysis-progress .segment-count "
     ".segments .abort-analysis .plan-progress .analysis-size .analysis", RemixToLength},
    {DSP_ID_BEAT_DETECTION, "beats", "Finds the beats of a song and its metrical levels",
     ".clear period .analysis .beat-count .beat-times", FindClassicBeats, "",
     Layout::kInterleaved, Samples::kFilesOwn},
    {DSP_ID_BEAT_DETECTION_V2, "beats-v2", "Finds the times of drum hits: kicks and snares",
     ".reset .beat-count .beat-times", FindBeatsV2, "", Layout::kInterleaved},
};
// clang-format on

}  // namespace

// The place of a name in a row's parameters is its index in the effect: DescribeEffect splits the
// text and asks about index 0, 1, 2 and so on. In de-plosive, .last-block is 0 and cutoff is 1. A
// name therefore cannot be dropped or moved, even one marked with a dot as handled by the host.
// Where a list spans several string literals, each piece but the last must end in a space; without
// it two names would merge and the later ones would each be taken for the index before their own.
std::span<const EffectEntry> Catalogue() {
    // Rows are filled by position, and one that stops early takes EffectEntry's defaults for the
    // rest, so a row that sets a layout must first give its options. Options belong to the recipe
    // and have no index: pitch-bend has both .preset, its parameter 3, and an option preset=0..5.
    // The array is static, so the span stays valid for the whole run, and callers that want
    // another order must sort a copy.
    return kEffects;
}

// Matches whole strings, case included: reverb finds that effect and not room-reverb, and a
// shortened name finds nothing. An id must be written just as std::to_string writes it, so a
// leading zero or a space prevents a match. Empty text matches no row and ends in the error. The
// result is the table's own row, which callers may keep for as long as the program runs.
const EffectEntry& FindEffect(std::string_view nameOrId) {
    // The loop variable has to be a reference. A copy would be destroyed on return and leave the
    // caller with a dangling result.
    for (const EffectEntry& entry : kEffects) {
        // Both tests are made on one row before the next is tried, so the earliest match wins.
        // Names are unique in the table and none is a bare number, so a name cannot hide another
        // row's id; new names should keep to that. The id is turned into text only if the name
        // differs.
        if (entry.name == nameOrId || std::to_string(entry.id) == nameOrId) return entry;
    }
    // The view is copied into a string because the message is built with +, which needs a
    // std::string on one side. The text quotes what the caller passed, so a misspelt name can be
    // seen at once.
    throw Error("there is no effect '" + std::string(nameOrId) + "'; 'list' names them");
}

}  // namespace sonavex::host
