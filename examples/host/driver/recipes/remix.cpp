#include "driver/recipes/remix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <numbers>

#include "sonavex/params/remix.h"

namespace sonavex::host::recipes {
namespace {

using namespace params::remix;

/// The bytes that a record's counts call for, or 0 when it is cut short.
std::size_t RecordBytes(std::span<const uint8_t> record) {
    std::size_t size = kRecordHeaderBytes;
    for (int list = 0; list < 2; ++list) {
        int32_t count = 0;
        if (record.size() < size + kRecordCountBytes) return 0;
        std::memcpy(&count, &record[size], sizeof(count));
        size += kRecordCountBytes + kRepeatBytes * static_cast<std::size_t>(std::max(count, 0));
        if (record.size() < size) return 0;
    }
    return size;
}

std::vector<uint8_t> AnalyseSong(Job& job) {
    job.Analyse(job.input, {}, [&] { job.effect.Set<bool>(kEndOfInput, true); });
    job.effect.Reset();
    std::vector<uint8_t> record(job.effect.Get<uint32_t>(kAnalysisDataSize));
    if (record.empty()) return record;
    job.effect.GetRecord(kAnalysisData, record.data());
    record.resize(RecordBytes(record));
    return record;
}

/// The effect takes a record without a size, so a file must be checked against its own counts.
void LoadAnalysis(Job& job) {
    if (RecordBytes(job.request.record) == 0) throw Error("that is no remix analysis");
    job.effect.SetRecord(kAnalysisData, job.request.record.data());
}

/// The plan without the segments of no length that a join at a segment's start leaves.
std::vector<RemixSegment> ReadPlan(Job& job) {
    std::vector<RemixSegment> plan(job.effect.Get<uint32_t>(kSegmentCount));
    if (!plan.empty()) job.effect.GetRecord(kSegments, plan.data());
    std::erase_if(plan, [](const RemixSegment& segment) { return segment.length <= 0; });
    return plan;
}

void Report(Job& job, const std::vector<RemixSegment>& plan, uint32_t rateHz) {
    const auto seconds = [&](int64_t samples) { return static_cast<double>(samples) / rateHz; };
    int64_t total = 0;
    for (const RemixSegment& segment : plan) total += segment.length;
    job.report << std::fixed << std::setprecision(3) << "Segments: " << plan.size();
    if (plan.empty()) {
        job.report << "; the analysis found no stretch of the "
                   << seconds(static_cast<int64_t>(job.input.Frames()))
                   << " s of sound that repeats, so there is nothing to cut or repeat, and the "
                      "output is the input as it is";
    } else {
        job.report << ", " << seconds(total) << " s";
    }
    job.report << '\n';
    for (const RemixSegment& segment : plan) {
        job.report << seconds(segment.start) << " to " << seconds(segment.start + segment.length)
                   << " s\n";
    }
}

/// Copies a range of the input to the output, cut to what the input holds.
void WriteRange(Job& job, std::size_t first, std::size_t end) {
    constexpr std::size_t kBlockFrames = 65536;
    end = std::min(end, job.input.Frames());
    std::vector<uint8_t> block;
    for (std::size_t at = first; at < end; at += kBlockFrames) {
        block.resize(std::min(kBlockFrames, end - at) * job.input.Format().nBlockAlign);
        job.input.Read(at, block);
        job.output.Write(job.input.Format(), block);
    }
}

/// A join of the plan: the output leaves one range of the input for another, which the analysis
/// found to sound alike there. The fade runs from `before` frames ahead of the join to `after`
/// frames past it, in both ranges.
struct Join {
    std::size_t leaving;   ///< the frame at which the earlier segment ends
    std::size_t entering;  ///< the frame at which the later one starts
    std::size_t before = 0;
    std::size_t after = 0;
};

/// Where the fade of a join lies. It reads on past the end of the earlier segment and ahead of the
/// start of the later, as far as the song goes, and takes no more than half of either segment;
/// where one side has no room, as at the song's start, the fade lies on the other.
Join PlaceJoin(const RemixSegment& earlier, const RemixSegment& later, std::size_t songFrames,
               std::size_t fadeFrames) {
    Join join{static_cast<std::size_t>(earlier.start + earlier.length),
              static_cast<std::size_t>(later.start)};
    if (join.leaving > songFrames || join.entering > songFrames) return join;
    const std::size_t mostBefore =
        std::min({join.entering, static_cast<std::size_t>(earlier.length) / 2});
    const std::size_t mostAfter = std::min(songFrames - std::max(join.leaving, join.entering),
                                           static_cast<std::size_t>(later.length) / 2);
    join.before = std::min(fadeFrames / 2, mostBefore);
    join.after = std::min(fadeFrames - join.before, mostAfter);
    join.before = std::min(fadeFrames - join.after, mostBefore);
    return join;
}

/// A join fades from the earlier segment to the later, so that the step between the two is never
/// heard as a click. Both sides are the same music, so their gains sum to one.
void WriteJoin(Job& job, const Join& join) {
    const AudioFormat& format = job.input.Format();
    const std::size_t frames = join.before + join.after;
    if (frames == 0) return;
    std::vector<float> from(frames * format.nChannels);
    std::vector<float> to(from.size());
    const auto bytes = [](std::vector<float>& samples) {
        return std::span(reinterpret_cast<uint8_t*>(samples.data()), samples.size() * 4);
    };
    job.input.Read(join.leaving - join.before, bytes(from));
    job.input.Read(join.entering - join.before, bytes(to));
    for (std::size_t i = 0; i < frames; ++i) {
        const double share = 0.5 - 0.5 * std::cos(std::numbers::pi * (i + 0.5) / frames);
        for (std::size_t c = 0; c < format.nChannels; ++c) {
            float& sample = from[i * format.nChannels + c];
            sample =
                static_cast<float>((1 - share) * sample + share * to[i * format.nChannels + c]);
        }
    }
    job.output.Write(format, bytes(from));
}

/// Plays the segments one after the other, each join faded over 10 ms. Integer samples, which no
/// recipe hands this one, are cut hard.
void WritePlan(Job& job, const std::vector<RemixSegment>& plan) {
    constexpr double kFadeSeconds = 0.01;
    const AudioFormat& format = job.input.Format();
    const std::size_t fadeFrames =
        IsFloatFormat(format) ? static_cast<std::size_t>(kFadeSeconds * format.nSamplesPerSec) : 0;
    std::vector<Join> joins(plan.size() + 1, Join{0, 0});
    for (std::size_t i = 1; i < plan.size(); ++i)
        joins[i] = PlaceJoin(plan[i - 1], plan[i], job.input.Frames(), fadeFrames);
    for (std::size_t i = 0; i < plan.size(); ++i) {
        WriteJoin(job, joins[i]);
        const auto start = static_cast<std::size_t>(plan[i].start);
        WriteRange(job, start + joins[i].after,
                   start + static_cast<std::size_t>(plan[i].length) - joins[i + 1].before);
    }
}

}  // namespace

void RemixToLength(Job& job) {
    if (job.request.record.empty()) {
        job.record = AnalyseSong(job);
    } else {
        LoadAnalysis(job);
        job.record = job.request.record;
    }
    const std::vector<RemixSegment> plan = ReadPlan(job);
    Report(job, plan, job.input.Format().nSamplesPerSec);
    if (plan.empty()) WriteRange(job, 0, job.input.Frames());
    WritePlan(job, plan);
}

}  // namespace sonavex::host::recipes
