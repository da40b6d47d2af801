#pragma once

#include <sndfile.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "driver/audio_stream.h"
#include "driver/job.h"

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

private:
    std::filesystem::path m_path;
    SF_INFO m_info{};
    SoundFileHandle m_file;
    AudioFormat m_format{};
    std::size_t m_position = 0;
    std::vector<int> m_wide;
};

/// A file that is written under another name and takes the place of its target only on Commit.
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& Target() const { return m_target; }
    const std::string& Path() const { return m_path; }
    void Commit();

private:
    std::filesystem::path m_target;
    std::string m_path;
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

private:
    void Open(const AudioFormat& format);

    TemporaryFile m_temporary;
    int m_container;
    int m_encoding;
    bool m_isFloatWav = false;
    SoundFileHandle m_file{nullptr, sf_close};
    std::vector<int> m_wide;
};

}  // namespace sonavex::host
