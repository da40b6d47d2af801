#include "server/effect_table.h"

#include <algorithm>
#include <type_traits>

#include "effects/dynamics/volume_boost/fx_volume_boost.h"
#include "effects/timepitch/dialog_contour/fx_dialog_contour.h"
#include "effects/timepitch/pitch_shift/pitch_shift_adapter.h"
#include "effects/timepitch/voice_changer/voice_changer.h"
#include "framework/builtin/format_conversion.h"
#include "framework/fx_inst.h"

namespace sonavex {
namespace {

/// An effect with a class of its own.
template <typename Effect>
std::unique_ptr<IEffectInstance> Class(DSP_ID id) {
    if constexpr (std::is_constructible_v<Effect, DSP_ID>) {
        return std::make_unique<Effect>(id);
    } else {
        return std::make_unique<Effect>();
    }
}

/// An effect that the base class serves through an engine.
template <EngineFactory kCreateEngine>
std::unique_ptr<IEffectInstance> Engine(DSP_ID id) {
    return std::make_unique<CAFxInst>(id, kCreateEngine);
}

struct EffectRow {
    DSP_ID id;
    std::unique_ptr<IEffectInstance> (*construct)(DSP_ID id);
};

constexpr EffectRow kEffects[] = {
    // Built in
    {DSP_ID_FORMAT_CONVERSION, Engine<CreateFormatConversionEngine>},

    // Served by companion modules

    // Noise reduction

    // Repair

    // Model-based

    // Time and pitch
    {DSP_ID_PITCH_SHIFT, Engine<CreatePitchShiftEngine>},

    // Voice
    {DSP_ID_VOICE_CHANGER, Class<VoiceChanger>},
    {DSP_ID_DIALOG_CONTOUR, Class<FxDialogContour>},

    // Dynamics, equalisation and space
    {DSP_ID_VOLUME_BOOST, Class<FxVolumeBoost>},

    // Music analysis
};

}  // namespace

std::unique_ptr<IEffectInstance> ConstructEffect(DSP_ID id) {
    const EffectRow* row = std::ranges::find(kEffects, id, &EffectRow::id);
    return row != std::end(kEffects) ? row->construct(id) : std::make_unique<CAFxInst>(id);
}

}  // namespace sonavex
