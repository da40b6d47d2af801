/*
 * Walks the RIFF chunks at the start of a WAV and, where the layout is the expected one, hands two
 * bytes of the padding chunk to the format chunk. All edits are made in a buffer of the file's
 * first 1024 bytes, and only the changed front part is written back. The chunks found are views
 * and offsets into that buffer, so they are valid only as long as it is.
 */
#include "wav_header.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <span>
#include <string_view>
#include <vector>

namespace sonavex::host {
namespace {

constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kFirstChunkAt = 12;  // after "RIFF", the file's size and "WAVE"
constexpr uint32_t kExtensibleFormatBytes = 40;
constexpr uint32_t kAddedBytes = 2;
/// More than libsndfile's header before the data.
constexpr std::size_t kHeaderBytes = 1024;

// Needs at least four bytes. The cast to unsigned char keeps a byte above 0x7F from being taken as
// negative: 28 00 00 00 in hex gives 40.
uint32_t ReadLittle32(std::span<const char> bytes) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= uint32_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    return value;
}

void WriteLittle32(std::span<char> bytes, uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

struct Chunk {
    std::string_view id;
    std::size_t at;  // of its header
    uint32_t bytes;  // of its body

    std::size_t End() const { return at + kChunkHeaderBytes + bytes; }
};

/// The chunks before the data, of those that lie whole in `header`.
std::vector<Chunk> ChunksBeforeData(std::span<const char> header) {
    std::vector<Chunk> chunks;
    for (std::size_t at = kFirstChunkAt; at + kChunkHeaderBytes <= header.size();) {
        const Chunk chunk{{&header[at], 4}, at, ReadLittle32(header.subspan(at + 4))};
        // A chunk that runs past the bytes read ends the walk, so callers may index the whole body
        // of every chunk returned.
        if (chunk.id == "data" || chunk.End() > header.size()) break;
        chunks.push_back(chunk);
        // RIFF bodies start at even offsets, and the size leaves out the filler byte: a body of 3
        // bytes takes up 4.
        at = chunk.End() + chunk.bytes % 2;
    }
    return chunks;
}

}  // namespace

bool IsFloatWav(int format) {
    const int encoding = format & SF_FORMAT_SUBMASK;
    return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAVEX &&
           (encoding == SF_FORMAT_FLOAT || encoding == SF_FORMAT_DOUBLE);
}

void PadFloatFormatChunk(const std::string& path) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    std::array<char, kHeaderBytes> header{};
    file.read(header.data(), header.size());
    const std::span<char> read(header.data(), static_cast<std::size_t>(file.gcount()));
    // A file shorter than the buffer leaves the stream failed, and the seek and write below would
    // then do nothing.
    file.clear();

    const std::vector<Chunk> chunks = ChunksBeforeData(read);
    const auto padding = std::ranges::find_if(chunks, [](const Chunk& chunk) {
        return chunk.id == "PAD " && chunk.bytes >= kAddedBytes;
    });
    // A second call changes nothing, since the format chunk then has 42 bytes instead of 40.
    if (chunks.empty() || chunks.front().id != "fmt " ||
        chunks.front().bytes != kExtensibleFormatBytes || padding == chunks.end())
        return;

    // What lies between the format's end and the padding's body moves on by the added bytes, and
    // the padding ends where it did.
    const Chunk& format = chunks.front();
    const std::size_t paddingBody = padding->at + kChunkHeaderBytes;
    // The ranges overlap with the target further on, hence the copy from the back. With the format
    // chunk at 12 it ends at 60; padding that follows directly has its body at 68, so bytes 60 to
    // 67 move to 62 to 69.
    std::copy_backward(read.begin() + static_cast<std::ptrdiff_t>(format.End()),
                       read.begin() + static_cast<std::ptrdiff_t>(paddingBody),
                       read.begin() + static_cast<std::ptrdiff_t>(paddingBody + kAddedBytes));
    std::fill_n(read.begin() + static_cast<std::ptrdiff_t>(format.End()), kAddedBytes, '\0');
    WriteLittle32(read.subspan(format.at + 4), format.bytes + kAddedBytes);
    // The padding's header has moved by now, so its size field is found two bytes later than `at`
    // says.
    WriteLittle32(read.subspan(padding->at + kAddedBytes + 4), padding->bytes - kAddedBytes);
    file.seekp(0);
    file.write(read.data(), static_cast<std::streamsize>(paddingBody + kAddedBytes));
}

}  // namespace sonavex::host
