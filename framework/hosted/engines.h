#pragma once

#include "framework/effect_engine.h"

// The effects that companion modules serve. Each is created even when its module is missing, and
// then answers E_FAIL to whatever needs the module.

namespace sonavex {

// Through the effects object.
std::unique_ptr<EffectEngine> CreateEqualiserEngine(DSP_ID id, CComLoader& loader);
std::unique_ptr<EffectEngine> CreateRoomReverbEngine(DSP_ID id, CComLoader& loader);
/// For the telephone voice and the radio voice.
std::unique_ptr<EffectEngine> CreateVoiceCurveEngine(DSP_ID id, CComLoader& loader);
std::unique_ptr<EffectEngine> CreateVoiceRemovalEngine(DSP_ID id, CComLoader& loader);
std::unique_ptr<EffectEngine> CreateUpmixEngine(DSP_ID id, CComLoader& loader);
std::unique_ptr<EffectEngine> CreateEqEchoEngine(DSP_ID id, CComLoader& loader);

// Through the time stretcher.
std::unique_ptr<EffectEngine> CreateTimeStretchEngine(DSP_ID id, CComLoader& loader);

// Through the leveling object.
std::unique_ptr<EffectEngine> CreateVolumeLevelerEngine(DSP_ID id, CComLoader& loader);
std::unique_ptr<EffectEngine> CreateLoudnessNormalisationEngine(DSP_ID id, CComLoader& loader);

}  // namespace sonavex
