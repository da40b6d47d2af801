#pragma once

#include "siblings/inference/tuned_constants.h"

namespace sonavex::models {

/// How surely the frames held are speech in noise that is heard, from 0 to 1: from the share of
/// pauses among them, how far the programme stands above the quiet-moment noise in the band of
/// the voice, and the share of that noise that steady tones hold. Each pair of thresholds was
/// chosen on the corpus's tuning half, and a sweep may try others under the names given.
class SpeechLikelihood {
public:
    float Of(float pauseShare, float programmeOverNoiseDb, float tonalShare) const;

private:
    float m_musicShare = TunedConstant("speech-music-share", 0.50f);
    float m_speechShare = TunedConstant("speech-speech-share", 0.56f);
    float m_audibleDb = TunedConstant("speech-audible-db", 22.0f);
    float m_inaudibleDb = TunedConstant("speech-inaudible-db", 27.0f);
    float m_denseDb = TunedConstant("speech-dense-db", 5.0f);
    float m_sparseDb = TunedConstant("speech-sparse-db", 7.0f);
    float m_mostlyHeld = TunedConstant("speech-mostly-held", 0.44f);
    float m_allHeld = TunedConstant("speech-all-held", 0.55f);
};

}  // namespace sonavex::models
