/*
 * Removes hiss or noise with a profile that comes from the request, from a lesson or, for hiss,
 * from what the effect already holds. Both recipes read the profile in use back into job.record
 * before the pass over the input, so it is there even when the mode asks for learning alone and
 * the pass is skipped.
 */
#include "driver/recipes/noise.h"

#include <cstring>

#include "driver/recipes/common.h"
#include "sonavex/params/de_hiss.h"
#include "sonavex/params/de_noise.h"

namespace sonavex::host::recipes {
namespace {

namespace hiss = params::de_hiss;
namespace noise = params::de_noise;

/// Sends the stretch to learn from, of the reference if there is one.
void SendNoise(Job& job, const std::function<void()>& beforeLastBlock = {}) {
    Source& source = job.request.reference ? *job.request.reference : job.input;
    job.Analyse(source, job.Stretch("learn", source).value_or(FrameRange{}), beforeLastBlock);
}

void LearnHiss(Job& job) {
    // Learning takes over the mode parameter, so the chosen mode is kept here and put back at the
    // end.
    const auto mode = job.effect.Get<uint32_t>(hiss::kMode);
    // The effect holds 0 Hz until told otherwise, which would leave the band empty.
    if (!job.Setting("high-frequency")) job.effect.Set<float>(hiss::kHighFrequency, 192000.0f);
    job.effect.Set<uint32_t>(hiss::kMode, hiss::kLearn);
    // The flag has to be up when the last block goes in, and is lowered afterwards so that the
    // later pass does not start with it set.
    SendNoise(job, [&] { job.effect.Set<bool>(hiss::kEndOfStream, true); });
    job.effect.Set<bool>(hiss::kEndOfStream, false);
    if (mode != hiss::kLearn) job.effect.Set<uint32_t>(hiss::kMode, mode);
}

// Accepts a record with at least channels times bins floats after its header. The product is taken
// in 64 bits so that large counts cannot wrap; 2 channels of 1025 bins need 8200 bytes.
bool IsWholeNoiseRecord(std::span<const uint8_t> record) {
    noise::NoiseProfileRecord header{};
    if (record.size() < sizeof(header)) return false;
    std::memcpy(&header, record.data(), sizeof(header));
    return (record.size() - sizeof(header)) / sizeof(float) >=
           uint64_t{header.channels} * header.bins;
}

}  // namespace

void DeHiss(Job& job) {
    // The stored form is the host's own: the levels of one channel after another.
    const std::size_t channelBytes = job.effect.Get<uint32_t>(hiss::kBinCount) * sizeof(float);
    job.record.resize(job.effect.Format().nChannels * channelBytes);
    // These point into job.record, one for each channel, so the record must not be resized from
    // here on.
    std::vector<uint8_t*> planes;
    for (std::size_t at = 0; at < job.record.size(); at += channelBytes)
        planes.push_back(&job.record[at]);

    const bool onlyLearns = job.effect.Get<uint32_t>(hiss::kMode) == hiss::kLearn;
    if (!job.request.record.empty()) {
        if (job.request.record.size() != job.record.size())
            throw Error("that is no de-hiss profile for this rate and number of channels");
        std::ranges::copy(job.request.record, job.record.begin());
        job.effect.SetRecord(hiss::kProfile, planes.data());
    } else if (onlyLearns || job.request.reference || job.Setting("learn")) {
        LearnHiss(job);
    }
    job.effect.GetRecord(hiss::kProfile, planes.data());
    if (!onlyLearns) PassWithLastBlock<hiss::kEndOfStream>(job);
}

void DeNoise(Job& job) {
    const auto mode = job.effect.Get<uint32_t>(noise::kMode);
    if (!job.request.record.empty()) {
        if (!IsWholeNoiseRecord(job.request.record)) throw Error("that is no de-noise profile");
        job.effect.SetRecord(noise::kProfile, job.request.record.data());
    } else {
        // In learn mode the input itself may serve as the lesson, so no stretch is demanded.
        if (mode != noise::kLearn && !job.request.reference && !job.Setting("learn"))
            job.NeedLesson("a stretch of the noise alone to learn from", kStretchToLearn);
        job.effect.Set<uint32_t>(noise::kMode, noise::kLearn);
        SendNoise(job);
        job.effect.Set<uint32_t>(noise::kMode, mode);
    }
    job.record.resize(job.effect.Get<uint32_t>(noise::kProfileSize));
    job.effect.GetRecord(noise::kProfile, job.record.data());
    if (mode != noise::kLearn) PassWithLastBlock<noise::kLastBlock>(job);
}

}  // namespace sonavex::host::recipes
