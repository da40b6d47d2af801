/*
 * Drives effects that first learn from audio: matching of ambience and of equalisation, and the
 * search for ducking segments. The two matchers learn a profile or spectrum, or take a stored one,
 * give it back to the effect and then stream the input to the output. What they used is left in
 * the job's record, so that a later run can load it. Learning changes the effect's format or mode,
 * so both must be right again before the final pass.
 */
#include "driver/recipes/dynamics.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "driver/recipes/common.h"
#include "sonavex/params/ambiance_match.h"
#include "sonavex/params/ducking.h"
#include "sonavex/params/eq_match.h"

namespace sonavex::host::recipes {
namespace {

namespace ambiance = params::ambiance_match;
namespace eq = params::eq_match;

Source& ReferenceOrInput(const Job& job) {
    return job.request.reference ? *job.request.reference : job.input;
}

std::vector<uint8_t> LearnAmbience(Job& job, ambiance::Mode mode) {
    // In learning mode the input is itself the subject, so no other source need be named.
    // Otherwise NeedLesson throws if the request does not let the input stand in.
    if (mode != ambiance::Mode::kLearn && !job.request.reference && !job.Setting("learn")) {
        job.NeedLesson("a stretch of the room's tone alone to learn from", kStretchToLearn);
    }
    Source& room = ReferenceOrInput(job);
    // Without the learn option, a reference is used whole, but of the input only the first second,
    // as the sample rate is the number of frames in a second.
    const std::size_t usualFrames =
        job.request.reference ? room.Frames() : room.Format().nSamplesPerSec;
    const FrameRange range = job.Stretch("learn", room).value_or(FrameRange{0, usualFrames});
    if (const auto folder = job.Setting("temp-folder")) {
        const std::u32string text = std::filesystem::path(*folder).u32string();
        // On Linux wchar_t has 32 bits, so each code point becomes one character. The temporary
        // string lives until SetRecord returns.
        job.effect.SetRecord(ambiance::kTempFolder, std::wstring(text.begin(), text.end()).c_str());
    }
    // The effect learns once per format: after Reset, the format reaches it and lets it learn
    // again.
    job.effect.Reset();
    job.effect.SetFormat(room.Format());
    job.effect.Set<ambiance::Mode>(ambiance::kMode, ambiance::Mode::kLearn);
    job.effect.Set<uint64_t>(ambiance::kLearnLength, range.count);
    job.Analyse(room, range);
    job.effect.Reset();

    // The size is asked for first, because the effect writes the profile into memory that is
    // provided here.
    std::vector<uint8_t> profile(job.effect.Get<uint32_t>(ambiance::kProfileSize));
    job.effect.GetRecord(ambiance::kProfile, profile.data());
    return profile;
}

/// The effect takes a profile without a size, so a file must be checked against its own header.
ambiance::ProfileHeader CheckedHeader(const std::vector<uint8_t>& profile) {
    ambiance::ProfileHeader header{};
    // A file shorter than the header leaves the remaining fields zero, rather than being read past
    // its end.
    std::memcpy(&header, profile.data(), std::min(profile.size(), sizeof(header)));
    if (ambiance::ProfileBytes(header) != profile.size())
        throw Error("that is no ambience profile");
    return header;
}

/// A spectrum is stored as its rate and then its values, four bytes each.
std::vector<uint8_t> LearnSpectrum(Job& job, Source& source) {
    // Leaves the effect in the format of this source, which matters to whoever streams next.
    job.effect.SetFormat(source.Format());
    job.Analyse(source);
    job.effect.Reset();
    // The record goes in zeroed, so the effect supplies the pointer to the values; they are copied
    // out at once into bytes of our own.
    const auto learnt = job.effect.Get<eq::SpectrumData>(eq::kLearntSpectrum);
    // 1025 values take 4 + 4100 = 4104 bytes.
    std::vector<uint8_t> stored(sizeof(int32_t) + learnt.count * sizeof(float));
    std::memcpy(stored.data(), &learnt.sampleRate, sizeof(int32_t));
    std::memcpy(&stored[sizeof(int32_t)], learnt.values, learnt.count * sizeof(float));
    return stored;
}

void SetSpectrum(Job& job, eq::Index index, const std::vector<uint8_t>& stored) {
    // There must be at least one value after the rate, and no partial one. 4104 bytes give 4104 /
    // 4 - 1 = 1025 values.
    if (stored.size() <= sizeof(int32_t) || stored.size() % sizeof(float) != 0)
        throw Error("that is no spectrum");
    std::vector<float> values(stored.size() / sizeof(float) - 1);
    eq::SpectrumData spectrum{0, static_cast<int32_t>(values.size()), values.data()};
    std::memcpy(&spectrum.sampleRate, stored.data(), sizeof(int32_t));
    std::memcpy(values.data(), &stored[sizeof(int32_t)], values.size() * sizeof(float));
    job.effect.SetRecord(index, &spectrum);
}

/// A null input, unlike an empty one, makes the matching filters give up what they hold back.
void WriteFilterTail(Job& job) {
    BufferInfo info{};
    Check(job.effect.Effect().GetBufferInfo(&info), "the effect gives no block sizes");
    std::vector<uint8_t> tail(info.outBytes);
    // Goes in as the room in the buffer and comes back as the number of bytes written, which is
    // what reaches the sink.
    auto bytes = static_cast<int32_t>(tail.size());
    Check(job.effect.Effect().ProcessData(nullptr, 0, tail.data(), &bytes), "processing failed");
    job.output.Write(job.effect.Format(), std::span(tail).first(bytes));
}

}  // namespace

void MatchAmbience(Job& job) {
    // Read before learning, since LearnAmbience switches the effect to kLearn; it is set again
    // below.
    const auto mode = job.effect.Get<ambiance::Mode>(ambiance::kMode);
    job.record = job.request.record.empty() ? LearnAmbience(job, mode) : job.request.record;
    const ambiance::ProfileHeader header = CheckedHeader(job.record);
    if (mode == ambiance::Mode::kLearn) {
        job.report << "Ambience of " << header.channels << " channels at " << header.sampleRate
                   << " Hz with " << header.tones << " tones\n";
        return;
    }
    // Learning may have left the format of the reference in place, so the input's is set again
    // before the profile and the mode.
    job.effect.SetFormat(job.input.Format());
    job.effect.SetRecord(ambiance::kProfile, job.record.data());
    job.effect.Set<ambiance::Mode>(ambiance::kMode, mode);
    PassWithLastBlock<ambiance::kLastBlock>(job);
}

void MatchEqualisation(Job& job) {
    job.record = job.request.record;
    // A stored record comes before a reference. With neither, the input's own spectrum serves as
    // both sides, if NeedLesson allows it.
    if (job.record.empty() && job.request.reference)
        job.record = LearnSpectrum(job, *job.request.reference);
    if (job.record.empty())
        job.NeedLesson("a recording to match", "--reference FILE, or --load FILE");
    // Learnt after the reference, so that the effect is left in the input's format for the pass.
    const std::vector<uint8_t> target = LearnSpectrum(job, job.input);
    if (job.record.empty()) job.record = target;

    SetSpectrum(job, eq::kReferenceSpectrum, job.record);
    SetSpectrum(job, eq::kTargetSpectrum, target);
    // Matching is switched on only after both spectra are in place.
    job.effect.Set<eq::Mode>(eq::kMode, eq::Mode::kMatch);
    OnePass(job);
    // Must follow the pass, as it fetches what the filters still hold once the input has ended.
    WriteFilterTail(job);
}

void FindDuckingSegments(Job& job) {
    using namespace params::ducking;
    job.Analyse(job.input);
    job.effect.Reset();
    const auto count = job.effect.Get<int32_t>(kSegmentCount);
    job.report << "Segments: " << count << '\n';
    if (count == 0) return;

    // The two lists run in parallel, one start and one end for each segment, and give the effect
    // the memory to fill.
    std::vector<int64_t> starts(count);
    std::vector<int64_t> ends(count);
    DuckingSegments segments{0, starts.data(), ends.data()};
    job.effect.GetRecord(kSegments, &segments);
    for (int32_t i = 0; i < count; ++i) job.report << starts[i] << " to " << ends[i] << " ms\n";
}

}  // namespace sonavex::host::recipes
