#pragma once

#include <cstdint>
#include <memory>

namespace sonavex::CoreBeat {

/// Answers of the engine's operations.
enum Code : int32_t {
    kOk = 0,
    kBadArgument = 2,     ///< an argument below 1, or a negative byte count
    kNotInitialised = 3,  ///< Process before a successful Init
    kUnsupported = 4,     ///< a sample width or rate that the engine does not take
};

/// Finds percussive events in a stream of interleaved PCM: onsets of broadband energy in the low
/// band (44 to 160 Hz, kind 0) and bursts of broadband noise between 500 and 2700 Hz (kind 1);
/// the two close together make one event of kind 2. Each decision weighs a frame against the
/// three seconds around it, so events come out about 1.5 s late, and the last ones only after
/// the stream is ended. Every operation may be called from any thread.
class CoreBeatEngine {
public:
    virtual ~CoreBeatEngine() = default;

    /// Takes 8-bit unsigned, 16-bit signed or 32-bit float samples at 8000, 16000, 22050, 24000,
    /// 44100, 48000, 88200, 96000, 176400 or 192000 Hz, and any channel count. On success the
    /// stream starts afresh; on a refusal nothing changes.
    virtual int32_t Init(int32_t sampleRate, int32_t bitsPerSample, int32_t channels) = 0;
    /// Analyses a block of interleaved samples; a partial sample frame at its end is dropped.
    /// Null bytes end the stream: the last frames are judged and every event becomes ready.
    /// Ending it again does nothing.
    virtual int32_t Process(const uint8_t* bytes, int32_t byteCount) = 0;
    /// Takes up to *count ready events, oldest first, into whichever arrays are given, writes
    /// the number taken to *count and the number still ready to *remaining. Positions are in
    /// input samples since the last Reset; kinds as above; strengths 0..1. Any pointer may be
    /// null; without a count nothing is taken.
    virtual int32_t GetResult(int64_t* positions, uint32_t* kinds, float* strengths, int32_t* count,
                              int32_t* remaining) = 0;
    /// Starts a new stream in the same format.
    virtual int32_t Reset() = 0;
    /// While a prefix is set, each decision appends its features and thresholds to text files
    /// named prefix_KEY.txt. A null prefix closes them.
    virtual int32_t EnableDebugDump(const char* prefix) = 0;
};

std::unique_ptr<CoreBeatEngine> CreateCoreBeat();

}  // namespace sonavex::CoreBeat
