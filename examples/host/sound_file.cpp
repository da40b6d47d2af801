#include "sound_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <set>
#include <string_view>
#include <utility>

#include "driver/error.h"
#include "wav_header.h"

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

/// One of libsndfile's own lists, of the kinds of file or of the encodings, in its order.
std::vector<SF_FORMAT_INFO> FormatList(int countCommand, int entryCommand) {
    int count = 0;
    sf_command(nullptr, countCommand, &count, sizeof(count));
    std::vector<SF_FORMAT_INFO> list(static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].format = static_cast<int>(i);
        sf_command(nullptr, entryCommand, &list[i], sizeof(SF_FORMAT_INFO));
    }
    return list;
}

std::vector<int> Encodings() {
    std::vector<int> encodings;
    for (const SF_FORMAT_INFO& encoding :
         FormatList(SFC_GET_FORMAT_SUBTYPE_COUNT, SFC_GET_FORMAT_SUBTYPE))
        encodings.push_back(encoding.format);
    return encodings;
}

/// The first encoding that the kind of file can hold, or 0.
int FirstEncodingOf(int container) {
    SF_INFO info{.samplerate = 44100, .channels = 1};
    for (const int encoding : Encodings()) {
        info.format = container | encoding;
        if (sf_format_check(&info)) return encoding;
    }
    return 0;
}

/// A file of nothing, into which libsndfile writes a header to show that it can.
struct NoFile {
    sf_count_t length = 0;
    sf_count_t position = 0;
};

NoFile& NoFileOf(void* data) {
    return *static_cast<NoFile*>(data);
}

sf_count_t NoFileLength(void* data) {
    return NoFileOf(data).length;
}

sf_count_t NoFilePosition(void* data) {
    return NoFileOf(data).position;
}

sf_count_t SeekNoFile(sf_count_t offset, int whence, void* data) {
    NoFile& file = NoFileOf(data);
    const sf_count_t from = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? file.position
                                                 : file.length;
    return file.position = from + offset;
}

sf_count_t ReadNoFile(void*, sf_count_t, void*) {
    return 0;
}

sf_count_t WriteNoFile(const void*, sf_count_t count, void* data) {
    NoFile& file = NoFileOf(data);
    file.position += count;
    file.length = std::max(file.length, file.position);
    return count;
}

/// Whether libsndfile writes the kind of file, which it may list without writing it. Sound Designer
/// II is left out: libsndfile writes its resource fork into a second file beside the first, which a
/// file that is written under another name and then renamed would leave behind.
bool Writes(int container) {
    if (container == SF_FORMAT_SD2) return false;
    SF_INFO info{
        .samplerate = 44100, .channels = 1, .format = container | FirstEncodingOf(container)};
    SF_VIRTUAL_IO calls{NoFileLength, SeekNoFile, ReadNoFile, WriteNoFile, NoFilePosition};
    NoFile nothing;
    SNDFILE* file = sf_open_virtual(&calls, SFM_WRITE, &info, &nothing);
    return file != nullptr && sf_close(file) == 0;
}

/// The kinds of file that libsndfile writes, with their extensions.
std::vector<SF_FORMAT_INFO> Containers() {
    std::vector<SF_FORMAT_INFO> containers =
        FormatList(SFC_GET_FORMAT_MAJOR_COUNT, SFC_GET_FORMAT_MAJOR);
    std::erase_if(containers,
                  [](const SF_FORMAT_INFO& container) { return !Writes(container.format); });
    return containers;
}

/// Extensions that users write for a kind of file that libsndfile lists under another.
constexpr std::pair<std::string_view, std::string_view> kOtherExtensions[] = {{"aif", "aiff"},
                                                                              {"ogg", "oga"}};

/// Without the dot, in small letters, as libsndfile lists it.
std::string ExtensionOf(const fs::path& file) {
    std::string extension = file.extension().string().substr(file.has_extension() ? 1 : 0);
    std::ranges::transform(extension, extension.begin(),
                           [](unsigned char letter) { return std::tolower(letter); });
    const auto other = std::ranges::find(kOtherExtensions, extension,
                                         [](const auto& names) { return names.first; });
    return other == std::end(kOtherExtensions) ? extension : std::string(other->second);
}

std::string KnownExtensions(const std::vector<SF_FORMAT_INFO>& containers) {
    std::set<std::string> extensions;
    for (const SF_FORMAT_INFO& container : containers) extensions.emplace(container.extension);
    for (const auto& names : kOtherExtensions) extensions.emplace(names.first);
    std::string text;
    for (const std::string& extension : extensions)
        text += (text.empty() ? "." : ", .") + extension;
    return text;
}

/// The major format that the name's extension asks for.
int ContainerFor(const fs::path& file) {
    const std::vector<SF_FORMAT_INFO> containers = Containers();
    const std::string extension = ExtensionOf(file);
    // The first of those that share an extension is the usual one (WAV before NIST's).
    for (const SF_FORMAT_INFO& container : containers) {
        if (extension == container.extension) return container.format;
    }
    throw Error("cannot write " + file.string() + ": its extension names none of the kinds of " +
                "file that libsndfile writes: " + KnownExtensions(containers));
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

FileSink::FileSink(fs::path file, int encoding)
    : m_temporary(std::move(file)),
      m_container(ContainerFor(m_temporary.Target())),
      m_encoding(encoding) {}

void FileSink::Open(const AudioFormat& format) {
    SF_INFO info{.samplerate = static_cast<int>(format.nSamplesPerSec),
                 .channels = format.nChannels};
    // The first encoding that the kind of file can hold: the input file's own unless it is lossy
    // and the output's kind is not, the samples' own, 24-bit PCM, or else the first that
    // libsndfile lists for the kind.
    std::vector<int> encodings{m_encoding, EncodingOf(format), SF_FORMAT_PCM_24};
    if (m_encoding == SF_FORMAT_MPEG_LAYER_III && m_container != SF_FORMAT_MPEG)
        encodings.front() = 0;
    std::ranges::copy(Encodings(), std::back_inserter(encodings));
    const auto fits = std::ranges::find_if(encodings, [&](int encoding) {
        info.format = m_container | encoding;
        return encoding != 0 && sf_format_check(&info);
    });
    if (fits == encodings.end()) {
        throw Error("cannot write " + m_temporary.Target().string() + ": libsndfile writes no " +
                    std::to_string(info.channels) + " channels at " +
                    std::to_string(info.samplerate) + " Hz into such a file");
    }
    // Float samples call for the extensible WAV, which also says which speaker each channel feeds.
    const int encoding = info.format & SF_FORMAT_SUBMASK;
    if (m_container == SF_FORMAT_WAV &&
        (encoding == SF_FORMAT_FLOAT || encoding == SF_FORMAT_DOUBLE))
        info.format = SF_FORMAT_WAVEX | encoding;
    m_file.reset(sf_open(m_temporary.Path().c_str(), SFM_WRITE, &info));
    if (!m_file)
        throw Error("cannot write " + m_temporary.Target().string() + ": " + sf_strerror(nullptr));
    sf_command(m_file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    m_isFloatWav = IsFloatWav(info.format);
    // Its room before the data is where the format chunk grows on Commit.
    if (m_isFloatWav) sf_command(m_file.get(), SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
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
    if (m_isFloatWav) PadFloatFormatChunk(m_temporary.Path());
    m_temporary.Commit();
}

}  // namespace sonavex::host
