#pragma once

namespace sonavex::models {

// The constants of the models that were chosen on the tuning half of the corpus, given to a model
// when it is made. This is the one place where their shipped values are set: the factories make
// every model with these, and only the evaluation tool makes models with others, to try them.
// What each value tried cost is logged beside the evaluation (scripts/tuning-log.md), under the
// names that the tool takes.

/// The pauses of speech, and the noise followed through them (pause-*).
struct PauseConstants {
    // How far a pause may stand above the quiet-moment noise, as a power ratio: a pause holds
    // noise, which may swell well above its quiet moments, while a syllable that fades out under
    // the band's mean stands further above it.
    double overQuietNoise = 12.0;
    // The share of a block's pause powers that stand far above the quiet-moment noise, at which
    // the noise starts to count as moving and at which it wholly does.
    float steadyShare = 0.05f;
    float movingShare = 0.15f;
    // The weights of the pauses around a frame fall by e every so many frames.
    float memoryFrames = 25.0f;
};

/// How surely a block is speech in noise that is heard (speech-*): each pair of thresholds is
/// where a ramp starts and ends.
struct SpeechLikelihoodConstants {
    // The share of pauses among the frames held: music's, then speech's.
    float musicShare = 0.50f;
    float speechShare = 0.56f;
    // How far the programme stands above the quiet-moment noise in the band of the voice: where
    // the noise is still plainly heard, and where it no longer is.
    float audibleDb = 22.0f;
    float inaudibleDb = 27.0f;
    // The same, under which the programme is too dense to be speech, and over which it pauses
    // as speech does.
    float denseDb = 5.0f;
    float sparseDb = 7.0f;
    // The share of the quiet-moment noise that steady tones hold: mostly, and all but wholly.
    float mostlyHeld = 0.44f;
    float allHeld = 0.55f;
};

/// The general denoiser's model.
struct DenoiseGeneralConstants {
    PauseConstants pauses;
    SpeechLikelihoodConstants speech;
};

/// The wind models' gust estimator, shared by de-wind and the older de-wind (wind.*).
struct WindConstants {
    // How far the noise is raised over its estimate.
    float oversubtraction = 2.0f;
    // The phase coherence at which a bin counts wholly as noise, and wholly as tone; between
    // them its share of noise falls in a line.
    float noiseCoherence = 0.3f;
    float toneCoherence = 0.9f;
    // Between these shares of noise-like rumble in the surrounding second, wind's presence rises
    // in a line.
    double absentShare = 0.6;
    double presentShare = 0.8;
    // Above this bin the cap on the shape falls 6 dB an octave, as the power of wind does, from
    // `shapeCap` times the level.
    float cornerBin = 8.0f;
    float shapeCap = 2.0f;
    // The shape is taken from each bin's quieter moments, at this quantile.
    float quantile = 0.2f;
};

/// The constants of every model of this module.
struct ModelConstants {
    DenoiseGeneralConstants denoise;
    WindConstants wind;
};

/// The constants with which the factories make their models. The module that ships gives the
/// values above; the evaluation tool builds the models into a module of its own that gives the
/// overrides it was asked for.
const ModelConstants& ConstantsOfNewModels();

}  // namespace sonavex::models
