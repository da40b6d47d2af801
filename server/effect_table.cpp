/*
 * Finds an effect by its id in one constant table and builds it, or tells whether it remembers its
 * input. Each row pairs an id with a function made from the templates below: Class builds an
 * object that is itself the effect, while Engine builds a CAFxInst that is given an engine
 * factory. ConstructEffect and IsMemoryless share one lookup, so an effect's construction and the
 * treatment of its bad samples come from the same row. An id without a row still yields an object,
 * a CAFxInst without a factory. The table is never written, so lookups need no lock.
 */
#include "server/effect_table.h"

#include <algorithm>
#include <type_traits>

#include "effects/dynamics/ambiance_match/fx_ambiance_match.h"
#include "effects/dynamics/compressor/advanced_drc.h"
#include "effects/dynamics/delay/fx_delay.h"
#include "effects/dynamics/ducking/audio_ducking.h"
#include "effects/dynamics/eq_match/eq_match.h"
#include "effects/dynamics/leveler/fx_leveler.h"
#include "effects/dynamics/reverb/reverb_v2.h"
#include "effects/dynamics/stereo_expander/fx_stereo_expander.h"
#include "effects/dynamics/volume_boost/fx_volume_boost.h"
#include "effects/music/beat_detection/beat_detection_wrapper.h"
#include "effects/music/beat_detection_v2/beat_detection_v2_wrapper.h"
#include "effects/music/remix/fx_audio_remix.h"
#include "effects/neural/de_reverb/fx_de_reverb.h"
#include "effects/neural/de_wind/fx_de_wind2.h"
#include "effects/neural/denoise_general/fx_denoise_general.h"
#include "effects/neural/music_balance/fx_music_balance.h"
#include "effects/neural/spectral_recovery/fx_spectral_recovery.h"
#include "effects/restoration/de_hiss/kv_de_hiss.h"
#include "effects/restoration/de_noise/fx_de_noise.h"
#include "effects/restoration/declick/analyzer_module.h"
#include "effects/restoration/declick_ar/fx_de_click.h"
#include "effects/restoration/declip/fx_de_clip.h"
#include "effects/restoration/dehum/fx_de_hum.h"
#include "effects/restoration/deplosive/fx_de_plosive.h"
#include "effects/restoration/noise_reduction/noise_reduction_adapter.h"
#include "effects/timepitch/dialog_contour/fx_dialog_contour.h"
#include "effects/timepitch/pitch_bend/pitch_bender.h"
#include "effects/timepitch/pitch_shift/pitch_shift_adapter.h"
#include "effects/timepitch/pitch_shift_v2/fx_pitch_shift_v2.h"
#include "effects/timepitch/tailor/fx_audio_tailor.h"
#include "effects/timepitch/time_stretch_v2/time_stretch2_instance.h"
#include "effects/timepitch/voice_changer/voice_changer.h"
#include "framework/builtin/format_conversion.h"
#include "framework/builtin/generator/generator_adapters.h"
#include "framework/builtin/modulation/chorus.h"
#include "framework/builtin/modulation/flanger.h"
#include "framework/builtin/modulation/phaser.h"
#include "framework/builtin/noise_gate.h"
#include "framework/builtin/ramp.h"
#include "framework/builtin/reverse.h"
#include "framework/fx_inst.h"
#include "framework/hosted/engines.h"

namespace sonavex {
namespace {

/// Passes the id on to a class that serves several.
template <typename T>
std::unique_ptr<T> Construct(DSP_ID id) {
    // Decided at compile time. It asks just whether a T can be built from a DSP_ID, so a
    // constructor that takes a type to which a DSP_ID converts is given the id too.
    if constexpr (std::is_constructible_v<T, DSP_ID>) {
        return std::make_unique<T>(id);
    } else {
        // A class that can be built neither from an id nor from nothing fails to compile here once
        // a row names it.
        return std::make_unique<T>();
    }
}

/// An effect with a class of its own.
template <typename Effect>
std::unique_ptr<IEffectInstance> Class(DSP_ID id) {
    return Construct<Effect>(id);
}

/// An effect that the base class serves through an engine.
template <EngineFactory kCreateEngine>
std::unique_ptr<IEffectInstance> Engine(DSP_ID id) {
    // The factory is a template argument, so the function keeps the plain signature that
    // EffectRow::construct needs. The factory is handed over here, not called.
    return std::make_unique<CAFxInst>(id, kCreateEngine);
}

/// The same for an engine that is its own adapter.
template <typename Adapter>
std::unique_ptr<IEffectInstance> Engine(DSP_ID id) {
    // Chosen when the template argument is a type: Engine<CReverse> lands here,
    // Engine<CreateFadeEngine> in the template above.
    return std::make_unique<CAFxInst>(
        id, [](DSP_ID engineId, CComLoader&) -> std::unique_ptr<EffectEngine> {
            // The lambda captures nothing, so the id has to come through its own parameter. The
            // loader goes unused, and the stated return type turns the adapter's pointer into an
            // EffectEngine pointer.
            return Construct<Adapter>(engineId);
        });
}

struct EffectRow {
    DSP_ID id;
    // A plain function pointer, which lets the table be constexpr; the caller owns the result.
    std::unique_ptr<IEffectInstance> (*construct)(DSP_ID id);
    // False unless a row says otherwise: a forgotten mark costs a scan of float input, while a
    // wrong one would let a NaN into an effect that remembers it.
    bool isMemoryless = false;
};

/// Each output sample depends on the input at its own frame at most.
constexpr bool kMemoryless = true;

// Order matters only for a repeated id, where the first row wins. Two ids may share a constructor,
// as DSP_ID_PAN_RAMP and DSP_ID_GAIN_RAMP do. Mark a new row kMemoryless only if no delay, filter
// or envelope carries earlier input into later output.
constexpr EffectRow kEffects[] = {
    // Built in
    {DSP_ID_SILENCE, Engine<CreateSilenceEngine>, kMemoryless},
    {DSP_ID_NOISE, Engine<CreateNoiseEngine>, kMemoryless},
    {DSP_ID_FADE, Engine<CreateFadeEngine>, kMemoryless},
    {DSP_ID_REVERSE, Engine<CReverse>},
    {DSP_ID_PAN_RAMP, Engine<CRamp>, kMemoryless},
    {DSP_ID_GAIN_RAMP, Engine<CRamp>, kMemoryless},
    {DSP_ID_NOISE_GATE, Engine<CNoiseGate>},
    {DSP_ID_CHORUS, Engine<CChorus>},
    {DSP_ID_PHASER, Engine<CPhaser>},
    {DSP_ID_FLANGER, Engine<CFlanger>},
    {DSP_ID_FORMAT_CONVERSION, Engine<CreateFormatConversionEngine>},

    // Served by companion modules
    {DSP_ID_EQUALISER, Engine<CreateEqualiserEngine>},
    {DSP_ID_ROOM_REVERB, Engine<CreateRoomReverbEngine>},
    {DSP_ID_TELEPHONE_VOICE, Engine<CreateVoiceCurveEngine>},
    {DSP_ID_RADIO_VOICE, Engine<CreateVoiceCurveEngine>},
    {DSP_ID_TIME_STRETCH, Engine<CreateTimeStretchEngine>},
    {DSP_ID_VOICE_REMOVAL, Engine<CreateVoiceRemovalEngine>},
    {DSP_ID_VOLUME_LEVELER, Engine<CreateVolumeLevelerEngine>},
    {DSP_ID_UPMIX, Engine<CreateUpmixEngine>},
    {DSP_ID_LOUDNESS_NORMALISATION, Engine<CreateLoudnessNormalisationEngine>},
    {DSP_ID_EQ_ECHO, Engine<CreateEqEchoEngine>},
    {DSP_ID_LEVELER, Class<FxLeveler>},

    // Noise reduction
    {DSP_ID_NOISE_REDUCTION, Engine<CreateNoiseReductionEngine>},
    {DSP_ID_DEHISS, Class<dehiss::KvDeHiss>},
    {DSP_ID_DENOISE, Class<FxDeNoise>},

    // Repair
    {DSP_ID_DECLICKV2, Engine<CreateDeClickEngine>},
    {DSP_ID_DEHUM, Class<FxDeHum>},
    {DSP_ID_DECLIP, Class<FxDeClip>},
    {DSP_ID_DEPLOSIVE, Class<FxDePlosive>},
    {DSP_ID_DECLICK_AR, Class<FxDeClick>},

    // Model-based
    {DSP_ID_DEWIND, Class<FxDeWind2>},
    {DSP_ID_MUSIC_BALANCE, Class<FxMusicBalance>},
    {DSP_ID_DEREVERB, Class<FxDeReverb>},
    {DSP_ID_DENOISE_GENERAL, Class<FxDenoiseGeneral>},
    {DSP_ID_SPECTRAL_RECOVERY, Class<FxSpectralRecovery>},

    // Time and pitch
    {DSP_ID_PITCH_SHIFT, Engine<CreatePitchShiftEngine>},
    {DSP_ID_PITCH_BEND, Class<PitchBender>},
    {DSP_ID_AUDIO_TAILOR, Class<FxAudioTailor>},
    {DSP_ID_PITCH_SHIFT_V2, Class<FxPitchShiftv2>},
    {DSP_ID_TIME_STRETCH_V2, Class<TimeStretch2Instance>},

    // Voice
    {DSP_ID_VOICE_CHANGER, Class<VoiceChanger>},
    {DSP_ID_DIALOG_CONTOUR, Class<FxDialogContour>},

    // Dynamics, equalisation and space
    {DSP_ID_VOLUME_BOOST, Class<FxVolumeBoost>, kMemoryless},
    {DSP_ID_DELAY, Class<FxDelay>},
    {DSP_ID_COMPRESSOR, Class<AdvancedDRC>},
    {DSP_ID_STEREO_EXPANDER, Class<FxStereoExpander>, kMemoryless},
    {DSP_ID_AMBIANCE_MATCH, Class<FxAmbianceMatch>},
    {DSP_ID_DUCKING, Class<AudioDucking>},
    {DSP_ID_REVERB, Class<reverbv2::Reverbv2>},
    {DSP_ID_EQ_MATCH, Class<EQMatch>},

    // Music analysis
    {DSP_ID_REMIX, Class<FxAudioRemix>},
    {DSP_ID_BEAT_DETECTION, Class<BeatDetectionWrapper>},
    {DSP_ID_BEAT_DETECTION_V2, Class<BeatDetectionv2Wrapper>},
};

// Gives null when the table has no such id, which both callers must handle. A row's address stays
// valid for the life of the module.
const EffectRow* FindRow(DSP_ID id) {
    const EffectRow* row = std::ranges::find(kEffects, id, &EffectRow::id);
    return row != std::end(kEffects) ? row : nullptr;
}

}  // namespace

std::unique_ptr<IEffectInstance> ConstructEffect(DSP_ID id) {
    const EffectRow* row = FindRow(id);
    return row ? row->construct(id) : std::make_unique<CAFxInst>(id);
}

bool IsMemoryless(DSP_ID id) {
    const EffectRow* row = FindRow(id);
    // DSP_ID_DELAY has a row without the mark and gives false; DSP_ID_FADE gives true, and so does
    // an id without a row.
    return !row || row->isMemoryless;
}

}  // namespace sonavex
