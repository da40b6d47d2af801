#include "sound_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <iterator>
#include <set>
#include <sstream>
#include <string_view>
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
    if ((m_info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) m_info.frames = CountFrames();
    m_warning = ShortfallWarning();
}

sf_count_t FileSource::CountFrames() {
    constexpr sf_count_t kBlockFrames = 16384;
    std::vector<float> block(static_cast<std::size_t>(kBlockFrames * m_info.channels));
    sf_count_t frames = 0;
    for (sf_count_t read = 0;
         (read = sf_readf_float(m_file.get(), block.data(), kBlockFrames)) > 0;)
        frames += read;
    if (sf_seek(m_file.get(), 0, SEEK_SET) != 0)
        throw Error("cannot read " + m_path.string() + ": " + sf_strerror(m_file.get()));
    return frames;
}

std::string FileSource::ShortfallWarning() const {
    // libsndfile reads what the file holds, and logs a data chunk whose header says more as
    // "data : 960000 (should be 384000)".
    std::array<char, 4096> log{};
    sf_command(m_file.get(), SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    std::istringstream lines(log.data());
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string chunk, colon, should, be;
        double promisedBytes = 0, heldBytes = 0;
        if (!(words >> chunk >> colon >> promisedBytes >> should >> be) || colon != ":" ||
            (chunk != "data" && chunk != "SSND") || should != "(should" || be != "be")
            continue;
        words >> heldBytes;
        if (heldBytes >= promisedBytes || heldBytes <= 0) return {};
        const double heldSeconds = static_cast<double>(m_info.frames) / m_info.samplerate;
        std::ostringstream text;
        text << std::setprecision(3) << m_path.string() << " ends early: its header promises "
             << heldSeconds * promisedBytes / heldBytes << " s, and it holds " << heldSeconds
             << " s";
        return text.str();
    }
    return {};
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
    // More than two channels call for the extensible WAV, which says which speaker each feeds.
    if (m_container == SF_FORMAT_WAV && info.channels > 2)
        info.format = SF_FORMAT_WAVEX | (info.format & SF_FORMAT_SUBMASK);
    m_file.reset(sf_open(m_temporary.Path().c_str(), SFM_WRITE, &info));
    if (!m_file)
        throw Error("cannot write " + m_temporary.Target().string() + ": " + sf_strerror(nullptr));
    sf_command(m_file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const int encoding = info.format & SF_FORMAT_SUBMASK;
    m_keepsBeyondFullScale = encoding == SF_FORMAT_FLOAT || encoding == SF_FORMAT_DOUBLE;
}

void FileSink::Write(const AudioFormat& format, std::span<const uint8_t> block) {
    if (!m_file) Open(format);
    const std::size_t width = format.wBitsPerSample / 8;
    const auto count = static_cast<sf_count_t>(block.size() / width);
    sf_count_t written = 0;
    m_samples += static_cast<uint64_t>(count);
    if (IsFloatFormat(format)) {
        const std::span samples(reinterpret_cast<const float*>(block.data()), block.size() / width);
        m_atFullScale += static_cast<uint64_t>(
            std::ranges::count_if(samples, [](float sample) { return std::abs(sample) >= 1.0f; }));
        written = sf_write_float(m_file.get(), samples.data(), count);
    } else {
        // The highest and the lowest codes, left-justified as libsndfile takes them.
        const int32_t highest = INT32_MAX & ~((int32_t{1} << (32 - 8 * width)) - 1);
        m_wide.assign(count, 0);
        for (std::size_t i = 0; i < m_wide.size(); ++i) {
            std::memcpy(&m_wide[i], &block[i * width], width);
            m_wide[i] = (m_wide[i] << (32 - 8 * width)) ^ SignFlip(width);
            m_atFullScale += m_wide[i] == highest || m_wide[i] == INT32_MIN ? 1 : 0;
        }
        written = sf_write_int(m_file.get(), m_wide.data(), count);
    }
    if (written != count)
        throw Error("cannot write " + m_temporary.Target().string() + ": " +
                    sf_strerror(m_file.get()));
}

std::string FileSink::FullScaleWarning() const {
    if (m_atFullScale == 0) return {};
    std::ostringstream text;
    text << m_temporary.Target().string() << ": " << m_atFullScale << " samples (" << std::fixed
         << std::setprecision(2)
         << 100.0 * static_cast<double>(m_atFullScale) / static_cast<double>(m_samples) << " %) "
         << (m_keepsBeyondFullScale
                 ? "at or beyond full scale, which the float file keeps but players clip"
                 : "clipped at full scale; a lower level keeps them");
    return text.str();
}

void FileSink::Commit() {
    if (sf_close(m_file.release()) != 0)
        throw Error("cannot write " + m_temporary.Target().string());
    m_temporary.Commit();
}

}  // namespace sonavex::host
