#include "driver/recipes/remix.h"

#include <algorithm>
#include <cstring>
#include <iomanip>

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

std::vector<RemixSegment> ReadPlan(Job& job) {
    std::vector<RemixSegment> plan(job.effect.Get<uint32_t>(kSegmentCount));
    if (!plan.empty()) job.effect.GetRecord(kSegments, plan.data());
    return plan;
}

void Report(Job& job, const std::vector<RemixSegment>& plan, uint32_t rateHz) {
    const auto seconds = [&](int64_t samples) { return static_cast<double>(samples) / rateHz; };
    int64_t total = 0;
    for (const RemixSegment& segment : plan) total += segment.length;
    job.report << std::fixed << std::setprecision(3) << "Segments: " << plan.size();
    if (!plan.empty()) job.report << ", " << seconds(total) << " s";
    job.report << '\n';
    for (const RemixSegment& segment : plan) {
        job.report << seconds(segment.start) << " to " << seconds(segment.start + segment.length)
                   << " s\n";
    }
}

void WriteRange(Job& job, std::size_t first, std::size_t count) {
    constexpr std::size_t kBlockFrames = 65536;
    const std::size_t frames = job.input.Frames();
    first = std::min(first, frames);
    const std::size_t end = first + std::min(count, frames - first);
    std::vector<uint8_t> block;
    for (std::size_t at = first; at < end; at += kBlockFrames) {
        block.resize(std::min(kBlockFrames, end - at) * job.input.Format().nBlockAlign);
        job.input.Read(at, block);
        job.output.Write(job.input.Format(), block);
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
    for (const RemixSegment& segment : plan) {
        WriteRange(job, static_cast<std::size_t>(segment.start),
                   static_cast<std::size_t>(segment.length));
    }
}

}  // namespace sonavex::host::recipes
