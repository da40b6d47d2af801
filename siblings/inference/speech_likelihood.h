#pragma once

#include "siblings/inference/model_constants.h"

namespace sonavex::models {

/// How surely the frames held are speech in noise that is heard, from 0 to 1: from the share of
/// pauses among them, how far the programme stands above the quiet-moment noise in the band of
/// the voice, and the share of that noise that steady tones hold, each read against a pair of
/// thresholds.
class SpeechLikelihood {
public:
    explicit SpeechLikelihood(const SpeechLikelihoodConstants& constants)
        : m_musicShare(constants.musicShare),
          m_speechShare(constants.speechShare),
          m_audibleDb(constants.audibleDb),
          m_inaudibleDb(constants.inaudibleDb),
          m_denseDb(constants.denseDb),
          m_sparseDb(constants.sparseDb),
          m_mostlyHeld(constants.mostlyHeld),
          m_allHeld(constants.allHeld) {}

    float Of(float pauseShare, float programmeOverNoiseDb, float tonalShare) const;

private:
    float m_musicShare;
    float m_speechShare;
    float m_audibleDb;
    float m_inaudibleDb;
    float m_denseDb;
    float m_sparseDb;
    float m_mostlyHeld;
    float m_allHeld;
};

}  // namespace sonavex::models
