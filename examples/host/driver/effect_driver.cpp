/*
 * Feeds audio from a Source through one effect and hands what comes out to a Sink. SetFormat must
 * come first, since sizes in bytes are turned into frames by the formats it stores. Stream then
 * sends a range block by block through Process, and Drain collects what the effect still holds.
 * Process picks interleaved or planar calls by m_layout, and its scratch buffers are reused from
 * block to block, so a sink must take what it needs before Write returns.
 */
#include "driver/effect_driver.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace sonavex::host {
namespace {

constexpr std::size_t kFramesWithoutPreference = 4096;

/// A view of a growing buffer that is not null even when it is empty.
std::span<uint8_t> Room(std::vector<uint8_t>& buffer, std::size_t bytes) {
    // The spare byte makes data() non-null even for a request of 0. The buffer never shrinks, and
    // growing it invalidates spans handed out for it before.
    if (buffer.size() <= bytes) buffer.resize(bytes + 1);
    return {buffer.data(), bytes};
}

/// Copies samples between an interleaved block and a plane: one of the two strides is `width`.
void CopySamples(const uint8_t* from, std::size_t fromStride, uint8_t* to, std::size_t toStride,
                 std::size_t width, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, from += fromStride, to += toStride) {
        // Both arms copy the same bytes, but a constant size lets the compiler reduce the common
        // float case to a load and a store.
        width == sizeof(float) ? std::memcpy(to, from, sizeof(float))
                               : std::memcpy(to, from, width);
    }
}

}  // namespace

// Adds only the time spent inside the effect to m_busy; reading, writing and rearranging samples
// stay outside.
template <typename Operation>
HRESULT EffectDriver::Timed(Operation operation) {
    const auto start = std::chrono::steady_clock::now();
    const HRESULT result = operation();
    m_busy += std::chrono::steady_clock::now() - start;
    return result;
}

void EffectDriver::SetFormat(const AudioFormat& format) {
    Check(m_effect->SetInputType(&format), "the effect refuses " +
                                               std::to_string(format.nChannels) + " channels at " +
                                               std::to_string(format.nSamplesPerSec) + " Hz");
    // Assumes output in the input's format. Process sizes and labels its output by m_outputFormat,
    // so an effect that converts needs that member changed afterwards.
    m_format = m_outputFormat = format;
}

void EffectDriver::SetRecord(uint32_t index, const void* value) {
    Check(Timed([&] { return m_effect->SetParam(index, value); }),
          "the effect refuses the value of parameter " + std::to_string(index));
}

void EffectDriver::GetRecord(uint32_t index, void* value) {
    Check(Timed([&] { return m_effect->GetParam(index, value); }),
          "cannot read parameter " + std::to_string(index));
}

void EffectDriver::Reset() {
    Check(Timed([&] { return m_effect->Reset(); }), "the effect cannot finish its pass");
}

EffectDriver::BlockSizes EffectDriver::AdvertisedSizes() {
    BufferInfo info{};
    Check(m_effect->GetBufferInfo(&info), "the effect gives no block sizes");
    const std::size_t inFrames = info.inBytes / m_format.nBlockAlign;
    return {inFrames > 0 ? inFrames : kFramesWithoutPreference,
            info.outBytes / m_outputFormat.nBlockAlign};
}

std::size_t EffectDriver::Process(std::span<const uint8_t> block, Sink& sink) {
    // The advertised room holds for the advertised block; longer ones get a multiple of it.
    const BlockSizes sizes = AdvertisedSizes();
    // Counts an empty block as one frame, so that a draining call still gets a full block's room.
    const std::size_t frames = std::max<std::size_t>(block.size() / m_format.nBlockAlign, 1);
    // With 1024 frames advertised in and 1500 out, a block of 3000 frames counts as three and gets
    // room for 4500.
    const std::size_t roomFrames =
        std::max(sizes.roomFrames, sizes.inFrames) * ((frames - 1) / sizes.inFrames + 1);
    const std::span<uint8_t> room = Room(m_output, roomFrames * m_outputFormat.nBlockAlign);
    if (block.empty()) block = Room(m_input, 0);

    // Goes in as the room available and comes back as the bytes produced.
    auto outBytes = static_cast<int32_t>(room.size());
    const HRESULT result =
        m_layout == Layout::kPlanar ? ProcessPlanes(block, outBytes) : Timed([&] {
            return m_effect->ProcessData(block.data(), static_cast<int32_t>(block.size()),
                                         room.data(), &outBytes);
        });
    // S_FALSE is a success code by which the effect says it wants no more input; Stream stops on
    // it.
    m_ended = Check(result, "processing failed") == S_FALSE;
    sink.Write(m_outputFormat, room.first(outBytes));
    return outBytes / m_outputFormat.nBlockAlign;
}

HRESULT EffectDriver::ProcessPlanes(std::span<const uint8_t> block, int32_t& outBytes) {
    m_planePointers.clear();
    const auto split = [this](std::span<uint8_t> storage, std::size_t channels) {
        for (std::size_t c = 0; c < channels; ++c)
            m_planePointers.push_back(storage.data() + storage.size() / channels * c);
    };
    split(Room(m_inputPlanes, block.size()), m_format.nChannels);
    split(Room(m_outputPlanes, outBytes), m_outputFormat.nChannels);
    // Taken only after both splits, because adding pointers may move the vector's storage.
    uint8_t* const* in = m_planePointers.data();
    uint8_t* const* out = in + m_format.nChannels;

    const std::size_t inWidth = m_format.wBitsPerSample / 8;
    for (std::size_t c = 0; c < m_format.nChannels; ++c) {
        CopySamples(block.data() + c * inWidth, m_format.nBlockAlign, in[c], inWidth, inWidth,
                    block.size() / m_format.nBlockAlign);
    }
    const HRESULT result = Timed([&] {
        // The byte counts cover all channels together, not one plane.
        return m_effect->ProcessPlanar(in, static_cast<uint32_t>(block.size()), out, &outBytes);
    });
    const std::size_t outWidth = m_outputFormat.wBitsPerSample / 8;
    for (std::size_t c = 0; Succeeded(result) && c < m_outputFormat.nChannels; ++c) {
        // m_output is the memory behind Process's room, so it must not be resized before this
        // copy.
        CopySamples(out[c], outWidth, m_output.data() + c * outWidth, m_outputFormat.nBlockAlign,
                    outWidth, outBytes / m_outputFormat.nBlockAlign);
    }
    return result;
}

void EffectDriver::Stream(Source& source, Sink& sink, FrameRange range,
                          const std::function<void()>& beforeLastBlock) {
    const std::size_t first = std::min(range.first, source.Frames());
    // Clips the range to the source: of 100 frames, a range of 50 from frame 80 yields 20.
    const std::size_t total = std::min(range.count, source.Frames() - first);
    // An empty range still triggers the callback, so whatever it prepares is in place before a
    // later Drain.
    if (total == 0 && beforeLastBlock) beforeLastBlock();
    m_ended = false;
    for (std::size_t done = 0; done < total && !m_ended;) {
        // Without a fixed size the effect is asked before each block, so its preference may change
        // along the way.
        const std::size_t blockFrames =
            m_blockFrames > 0 ? m_blockFrames : AdvertisedSizes().inFrames;
        const std::size_t frames = std::min(blockFrames, total - done);
        const std::span<uint8_t> block = Room(m_input, frames * m_format.nBlockAlign);
        source.Read(first + done, block);
        done += frames;
        // Runs after the last block is read but before the effect sees it. If the effect ends the
        // pass earlier, the callback is not called.
        if (done == total && beforeLastBlock) beforeLastBlock();
        Process(block, sink);
        if (m_onProgress) m_onProgress(static_cast<double>(done) / static_cast<double>(total));
    }
}

// Sends empty blocks until one yields no frames. It looks at the frame count and not at m_ended,
// so an effect must come to return nothing.
void EffectDriver::Drain(Sink& sink) {
    while (Process({}, sink) > 0) {
    }
}

}  // namespace sonavex::host
