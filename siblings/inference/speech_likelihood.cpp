#include "siblings/inference/speech_likelihood.h"

#include <algorithm>

namespace sonavex::models {

float SpeechLikelihood::Of(float pauseShare, float programmeOverNoiseDb, float tonalShare) const {
    // Songs mostly read a pause share of at most 0.50, speech in noise at 5 and 10 dB 0.55 and
    // more; a few songs pause as much, and the rules below keep those.
    const float pausing =
        std::clamp((pauseShare - m_musicShare) / (m_speechShare - m_musicShare), 0.0f, 1.0f);
    // Noise this far below the programme is hardly heard, and the estimate that keeps music and
    // clean voices serves: speech in noise at 5 and 10 dB reads up to 24 dB, clean speech 27 dB
    // and more.
    const float audible = std::clamp(
        (m_inaudibleDb - programmeOverNoiseDb) / (m_inaudibleDb - m_audibleDb), 0.0f, 1.0f);
    // Speech falls to its noise in its pauses, so its mean stands well above the quiet moments;
    // dense music whose quiet moments lie within 5 dB of its mean is no speech. Speech at 5 dB
    // over its noise reads 7 dB and more, but over a waterfall and an engine.
    const float sparse =
        std::clamp((programmeOverNoiseDb - m_denseDb) / (m_sparseDb - m_denseDb), 0.0f, 1.0f);
    // Quiet moments held largely by steady tones are notes, or a synthetic voice, whatever the
    // pauses say: songs that pause as speech does read 0.5 and more, synthetic voices 0.9 and
    // more. Speech in recorded noise mostly reads less, but in an engine's, traffic's or wind's
    // often more, and there the speech is left to the estimate that keeps music.
    const float held =
        std::clamp((tonalShare - m_mostlyHeld) / (m_allHeld - m_mostlyHeld), 0.0f, 1.0f);
    return pausing * audible * sparse * (1.0f - held);
}

}  // namespace sonavex::models
