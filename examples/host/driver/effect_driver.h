#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "driver/audio_stream.h"
#include "driver/error.h"
#include "sonavex/effect.h"

namespace sonavex::host {

/// Which of the two processing operations a host uses.
enum class Layout { kPlanar, kInterleaved };

/// A part of a source, in frames. It is cut to what the source holds.
struct FrameRange {
    std::size_t first = 0;
    std::size_t count = std::numeric_limits<std::size_t>::max();
};

/// Drives one effect instance: sets parameters and streams audio through it block by block.
/// Failures are thrown as Error.
class EffectDriver {
public:
    EffectDriver(std::unique_ptr<IEffectInstance> effect, Layout layout)
        : m_effect(std::move(effect)), m_layout(layout) {}

    IEffectInstance& Effect() const { return *m_effect; }

    /// Also takes it as the format of the output.
    void SetFormat(const AudioFormat& format);
    /// For effects that change the format.
    void ExpectOutput(const AudioFormat& format) { m_outputFormat = format; }
    const AudioFormat& Format() const { return m_format; }
    const AudioFormat& OutputFormat() const { return m_outputFormat; }

    /// The type is spelled out, since it must be the parameter's own.
    template <typename T>
    void Set(uint32_t index, const std::type_identity_t<T>& value) {
        SetRecord(index, &value);
    }
    template <typename T>
    T Get(uint32_t index) {
        T value{};
        GetRecord(index, &value);
        return value;
    }
    void SetRecord(uint32_t index, const void* value);
    void GetRecord(uint32_t index, void* value);
    void Reset();

    /// Sends one block, which may be empty, and returns the frames that came out.
    std::size_t Process(std::span<const uint8_t> block, Sink& sink);
    /// Sends a source in blocks, until it ends or a generator reports the end of its signal.
    /// `beforeLastBlock` is where a last-block switch is set; it is called for an empty source too.
    void Stream(Source& source, Sink& sink, FrameRange range = {},
                const std::function<void()>& beforeLastBlock = {});
    /// Sends empty blocks until nothing more comes out.
    void Drain(Sink& sink);
    /// Whether the last block was answered S_FALSE.
    bool HasEnded() const { return m_ended; }

    /// Blocks of this many frames in place of the effect's preferred size; 0 restores that.
    void SetBlockFrames(std::size_t frames) { m_blockFrames = frames; }
    /// Called after each block of Stream with the share that is done.
    void OnProgress(std::function<void(double)> report) { m_onProgress = std::move(report); }
    /// The time spent inside the effect's operations.
    double BusySeconds() const { return m_busy.count(); }

private:
    struct BlockSizes {
        std::size_t inFrames;
        std::size_t roomFrames;
    };

    BlockSizes AdvertisedSizes();
    HRESULT ProcessPlanes(std::span<const uint8_t> block, int32_t& outBytes);
    template <typename Operation>
    HRESULT Timed(Operation operation);

    std::unique_ptr<IEffectInstance> m_effect;
    Layout m_layout;
    AudioFormat m_format{};
    AudioFormat m_outputFormat{};
    std::size_t m_blockFrames = 0;
    bool m_ended = false;
    std::function<void(double)> m_onProgress;
    std::chrono::duration<double> m_busy{};

    std::vector<uint8_t> m_input;
    std::vector<uint8_t> m_output;
    std::vector<uint8_t> m_inputPlanes;
    std::vector<uint8_t> m_outputPlanes;
    std::vector<uint8_t*> m_planePointers;
};

}  // namespace sonavex::host
