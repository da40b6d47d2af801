/*
 * Measures loudness through libebur128, either momentary or integrated over what was added. The
 * constructor creates the library's state and gives the channels their places, and ChangeFormat
 * places them again. Add feeds interleaved frames, and Loudness reads the result so far.
 */
#include "siblings/common/loudness_meter.h"

#include <ebur128.h>

#include <cmath>
#include <new>

#include "dsp/speakers.h"

namespace sonavex::companion {
namespace {

/// The back pair has the surround weight only where no side pair takes it.
int MeterPosition(Speaker speaker, bool hasSides) {
    switch (speaker) {
        case kFrontLeft: return EBUR128_LEFT;
        case kFrontRight: return EBUR128_RIGHT;
        case kFrontCentre: return EBUR128_CENTER;
        case kBackLeft: return hasSides ? EBUR128_Mp135 : EBUR128_LEFT_SURROUND;
        case kBackRight: return hasSides ? EBUR128_Mm135 : EBUR128_RIGHT_SURROUND;
        case kBackCentre: return EBUR128_Mp180;
        case kSideLeft: return EBUR128_Mp090;
        case kSideRight: return EBUR128_Mm090;
        default: return EBUR128_UNUSED;
    }
}

void CheckMemory(int status) {
    // Other codes pass unreported, among them the one for a format change that changes nothing.
    if (status == EBUR128_ERROR_NOMEM) throw std::bad_alloc();
}

}  // namespace

struct LoudnessMeter::State {
    ~State() {
        // Null when ebur128_init failed: the constructor then throws, which still destroys State.
        if (meter) ebur128_destroy(&meter);
    }

    ebur128_state* meter = nullptr;
};

LoudnessMeter::LoudnessMeter(Reading reading, std::size_t channels, uint32_t rate)
    : m_reading(reading), m_state(std::make_unique<State>()) {
    // The histogram keeps memory fixed however long the integrated measurement runs.
    const int mode =
        reading == Reading::kMomentary ? EBUR128_MODE_M : EBUR128_MODE_I | EBUR128_MODE_HISTOGRAM;
    m_state->meter = ebur128_init(static_cast<unsigned>(channels), rate, mode);
    if (!m_state->meter) throw std::bad_alloc();
    PlaceChannels();
}

// Defined here, where State is complete, as its unique_ptr needs.
LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::ChangeFormat(std::size_t channels, uint32_t rate) {
    CheckMemory(ebur128_change_parameters(m_state->meter, static_cast<unsigned>(channels), rate));
    // A new channel count brings back the library's default positions.
    PlaceChannels();
}

void LoudnessMeter::PlaceChannels() {
    const unsigned channels = m_state->meter->channels;
    const bool hasSides = (StandardSpeakerMask(channels) & kSideLeft) != 0;
    for (unsigned c = 0; c < channels; ++c)
        ebur128_set_channel(m_state->meter, c,
                            MeterPosition(StandardSpeaker(channels, c), hasSides));
}

void LoudnessMeter::Add(std::span<const float> interleaved) {
    // Counts whole frames: 1025 stereo samples make 512 frames, and the last sample is left out.
    CheckMemory(ebur128_add_frames_float(m_state->meter, interleaved.data(),
                                         interleaved.size() / m_state->meter->channels));
}

double LoudnessMeter::Loudness() const {
    // Remains the answer when the library gives no reading.
    double lufs = -HUGE_VAL;
    m_reading == Reading::kMomentary ? ebur128_loudness_momentary(m_state->meter, &lufs)
                                     : ebur128_loudness_global(m_state->meter, &lufs);
    return lufs;
}

}  // namespace sonavex::companion
