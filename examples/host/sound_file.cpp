#include "sound_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "driver/error.h"

namespace sonavex::host {
namespace {

namespace fs = std::filesystem;

constexpr std::pair<int, unsigned> kPcmEncodings[] = {{SF_FORMAT_PCM_U8, 8},
                                                      {SF_FORMAT_PCM_S8, 8},
                                                      {SF_FORMAT_PCM_16, 16},
                                                      {SF_FORMAT_PCM_24, 24},
                                                      {SF_FORMAT_PCM_32, 32}};

// libsndfile exchanges integers left-justified in 32 bits, so a narrower sample is their top bytes.
// Only 8-bit PCM is unsigned.
constexpr int SignFlip(std::size_t width) {
    return width == 1 ? INT32_MIN : 0;
}

int EncodingOf(const AudioFormat& format) {
    for (const auto& [encoding, bits] : kPcmEncodings) {
        if (!IsFloatFormat(format) && bits == format.wBitsPerSample) return encoding;
    }
    return SF_FORMAT_FLOAT;
}

int ContainerFor(const fs::path& file) {
    const fs::path extension = file.extension();
    if (extension == ".flac") return SF_FORMAT_FLAC;
    if (extension == ".aiff" || extension == ".aif") return SF_FORMAT_AIFF;
    return extension == ".ogg" ? SF_FORMAT_OGG : SF_FORMAT_WAV;
}

}  // namespace

FileSource::FileSource(fs::path file, Samples samples)
    : m_path(std::move(file)), m_file(sf_open(m_path.c_str(), SFM_READ, &m_info), sf_close) {
    if (!m_file) throw Error("cannot read " + m_path.string() + ": " + sf_strerror(nullptr));
    m_format = FloatFormat(m_info.samplerate, m_info.channels);
    for (const auto& [encoding, bits] : kPcmEncodings) {
        if (samples == Samples::kFilesOwn && encoding == Encoding())
            m_format = PcmFormat(m_info.samplerate, m_info.channels, bits);
    }
}

void FileSource::Read(std::size_t first, std::span<uint8_t> block) {
    const std::size_t width = m_format.wBitsPerSample / 8;
    const auto count = static_cast<sf_count_t>(block.size() / width);
    bool complete =
        first == m_position || sf_seek(m_file.get(), static_cast<sf_count_t>(first), SEEK_SET) >= 0;
    if (IsFloatFormat(m_format)) {
        complete = complete && sf_read_float(m_file.get(), reinterpret_cast<float*>(block.data()),
                                             count) == count;
    } else {
        m_wide.resize(count);
        complete = complete && sf_read_int(m_file.get(), m_wide.data(), count) == count;
        for (std::size_t i = 0; i < m_wide.size(); ++i) {
            const int sample = (m_wide[i] ^ SignFlip(width)) >> (32 - 8 * width);
            std::memcpy(&block[i * width], &sample, width);
        }
    }
    if (!complete) throw Error("cannot read " + m_path.string() + ": it ends early or is damaged");
    m_position = first + block.size() / m_format.nBlockAlign;
}

TemporaryFile::TemporaryFile(fs::path target)
    : m_target(std::move(target)), m_path(m_target.string() + ".XXXXXX") {
    if (fs::exists(m_target) && !fs::is_regular_file(m_target))
        throw Error("cannot write " + m_target.string() + ": not a regular file");
    const int descriptor = mkstemp(m_path.data());
    if (descriptor < 0)
        throw Error("cannot write " + m_target.string() + ": " + std::strerror(errno));
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    close(descriptor);
}

TemporaryFile::~TemporaryFile() {
    if (!m_path.empty()) unlink(m_path.c_str());
}

void TemporaryFile::Commit() {
    fs::rename(m_path, m_target);
    m_path.clear();
}

void FileSink::Open(const AudioFormat& format) {
    SF_INFO info{.samplerate = static_cast<int>(format.nSamplesPerSec),
                 .channels = format.nChannels};
    // The first encoding that the kind of file can hold.
    for (const int encoding :
         {m_encoding, EncodingOf(format), int{SF_FORMAT_PCM_24}, int{SF_FORMAT_VORBIS}}) {
        info.format = ContainerFor(m_temporary.Target()) | encoding;
        const bool lossy = encoding == SF_FORMAT_MPEG_LAYER_III;
        if (encoding != 0 && !lossy && sf_format_check(&info)) break;
    }
    m_file.reset(sf_open(m_temporary.Path().c_str(), SFM_WRITE, &info));
    if (!m_file)
        throw Error("cannot write " + m_temporary.Target().string() + ": " + sf_strerror(nullptr));
    sf_command(m_file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

void FileSink::Write(const AudioFormat& format, std::span<const uint8_t> block) {
    if (!m_file) Open(format);
    const std::size_t width = format.wBitsPerSample / 8;
    const auto count = static_cast<sf_count_t>(block.size() / width);
    sf_count_t written = 0;
    if (IsFloatFormat(format)) {
        written = sf_write_float(m_file.get(), reinterpret_cast<const float*>(block.data()), count);
    } else {
        m_wide.assign(count, 0);
        for (std::size_t i = 0; i < m_wide.size(); ++i) {
            std::memcpy(&m_wide[i], &block[i * width], width);
            m_wide[i] = (m_wide[i] << (32 - 8 * width)) ^ SignFlip(width);
        }
        written = sf_write_int(m_file.get(), m_wide.data(), count);
    }
    if (written != count)
        throw Error("cannot write " + m_temporary.Target().string() + ": " +
                    sf_strerror(m_file.get()));
}

void FileSink::Commit() {
    if (sf_close(m_file.release()) != 0)
        throw Error("cannot write " + m_temporary.Target().string());
    m_temporary.Commit();
}

}  // namespace sonavex::host
