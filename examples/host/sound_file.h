#pragma once

#include <sndfile.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "driver/audio_stream.h"
#include "driver/job.h"
#include "temporary_file.h"

namespace sonavex::host {

using SoundFileHandle = std::unique_ptr<SNDFILE, int (*)(SNDFILE*)>;

class FileSource final : public Source {
public:
    FileSource(std::filesystem::path file, Samples samples);

    const AudioFormat& Format() const override { return m_format; }
    std::size_t Frames() const override { return static_cast<std::size_t>(m_info.frames); }
    void Read(std::size_t first, std::span<uint8_t> block) override;

    /// How the file itself stores its samples, as libsndfile's sub-format.
    int Encoding() const { return m_info.format & SF_FORMAT_SUBMASK; }
    /// What the user should know before the file is used, such as that it ends before its header
    /// says; empty where there is nothing.
    const std::string& Warning() const { return m_warning; }

private:
    /// The frames that decoding gives, for files whose header only estimates them (MP3).
    sf_count_t CountFrames();
    std::string ShortfallWarning() const;

    std::filesystem::path m_path;
    SF_INFO m_info{};
    SoundFileHandle m_file;
    AudioFormat m_format{};
    std::size_t m_position = 0;
    std::vector<int> m_wide;
    std::string m_warning;
};

/// Writes the kind of file that the name's extension asks for, of those that libsndfile writes.
class FileSink final : public Sink {
public:
    /// `encoding` is a libsndfile sub-format, or 0 to store the samples as they arrive. Throws,
    /// naming the extensions that libsndfile knows, where the file's own is none of them.
    FileSink(std::filesystem::path file, int encoding);

    void Write(const AudioFormat& format, std::span<const uint8_t> block) override;
    bool HasStarted() const { return m_file != nullptr; }
    void Commit();
    /// How many of the samples written reached full scale, where there were any; empty else.
    std::string FullScaleWarning() const;

private:
    void Open(const AudioFormat& format);

    TemporaryFile m_temporary;
    int m_container;
    int m_encoding;
    bool m_keepsBeyondFullScale = false;
    SoundFileHandle m_file{nullptr, sf_close};
    std::vector<int> m_wide;
    uint64_t m_samples = 0;
    uint64_t m_atFullScale = 0;
};

}  // namespace sonavex::host
