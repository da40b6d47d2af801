#pragma once

#include <cstddef>
#include <cstdint>

#include "siblings/effects_object/bass_filter.h"
#include "siblings/effects_object/chunk.h"
#include "siblings/effects_object/mid_side.h"

namespace sonavex::companion {

/// Takes what is in the centre of a stereo image out of it, all but the bass. It never acts on
/// other channel counts.
class VoiceRemover {
public:
    VoiceRemover(uint32_t rate, std::size_t channels) : m_bass(rate), m_isStereo(channels == 2) {}

    void Switch(bool on) {
        if (!m_on) Reset();
        m_on = on;
    }
    bool IsActive() const { return m_on && m_isStereo; }

    void Process(Chunk& chunk) {
        ToMidSide(chunk.Plane(0), chunk.Plane(1));
        m_bass.Process(chunk.Plane(0));
        ToLeftRight(chunk.Plane(0), chunk.Plane(1));
    }
    void Reset() { m_bass.Reset(); }

private:
    BassFilter m_bass;
    bool m_isStereo;
    bool m_on = false;
};

}  // namespace sonavex::companion
