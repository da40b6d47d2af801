#include "dsp/convert/rate_transposer.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>

namespace sonavex {
namespace {

// Above this ratio the transposer slips at block edges, so steeper ones are shared among stages.
constexpr double kMaxStageRatio = 4.0;

}  // namespace

/// The transposer has no installed header. While the rate is above 1 it is the last stage of a
/// SoundTouch object, so the protected `output` pipe leads to it; it keeps serving whatever rate is
/// set afterwards. The outer object's own sample flow is never used.
class RateTransposer::Stage : private soundtouch::SoundTouch {
public:
    Stage(std::size_t channelCount, double ratio) {
        setRate(2.0);
        m_pipe = output;
        setChannels(static_cast<unsigned>(channelCount));
        setRate(ratio);
        m_pipe->clear();
    }

    soundtouch::FIFOSamplePipe& Pipe() const { return *m_pipe; }

private:
    soundtouch::FIFOSamplePipe* m_pipe;
};

RateTransposer::RateTransposer(std::size_t channels, double ratio) : m_channels(channels) {
    int stages = 1;
    while (ratio > std::pow(kMaxStageRatio, stages)) ++stages;
    const double stageRatio = std::pow(ratio, 1.0 / stages);
    for (int i = 0; i < stages; ++i)
        m_stages.push_back(std::make_unique<Stage>(channels, stageRatio));
}

RateTransposer::~RateTransposer() = default;

void RateTransposer::Put(std::span<const float> samples) {
    m_stages.front()->Pipe().putSamples(samples.data(),
                                        static_cast<unsigned>(samples.size() / m_channels));
    for (std::size_t i = 1; i < m_stages.size(); ++i)
        m_stages[i]->Pipe().moveSamples(m_stages[i - 1]->Pipe());
}

std::size_t RateTransposer::ReadyFrames() const {
    return m_stages.back()->Pipe().numSamples();
}

std::size_t RateTransposer::Receive(std::span<float> samples) {
    const auto frames = static_cast<unsigned>(std::min(ReadyFrames(), samples.size() / m_channels));
    return frames == 0 ? 0 : m_stages.back()->Pipe().receiveSamples(samples.data(), frames);
}

}  // namespace sonavex
