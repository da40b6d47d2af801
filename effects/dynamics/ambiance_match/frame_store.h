#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "effects/dynamics/ambiance_match/framing.h"
#include "platform/system/locked_folder.h"

namespace sonavex::ambiance {

/// Magnitudes with their phase advances: of one frame by bin, or of one bin by frame.
struct Measurements {
    explicit Measurements(std::size_t count = 0) : magnitudes(count), advances(count) {}

    std::vector<float> magnitudes;
    std::vector<int16_t> advances;
};

/// The bytes that one channel's store takes for a pass of so many samples. Saturates.
uint64_t BlockBufferBytes(uint64_t learnLength);

/// The record of a learning pass, written frame by frame and read bin by bin. It is held in memory,
/// or in the headerless files CHANNEL_BIN_m.tmp (magnitudes) and CHANNEL_BIN_p.tmp (advances),
/// which are never deleted.
class FrameStore {
public:
    /// Begins a new record in files, of which only `budgetBytes` wait in memory. When they cannot
    /// be created the store stays as it is.
    void OpenTempFiles(std::shared_ptr<const LockedFolder> folder, std::size_t channel,
                       uint64_t learnLength, uint64_t budgetBytes);
    bool UsesFiles() const { return m_folder != nullptr; }

    void Append(const Measurements& frame);
    std::size_t Frames() const { return m_frames; }

    /// Writes out the frames that wait. False if this or any earlier write has failed.
    bool FlushTempFiles();
    /// Fills a `history` of Frames() entries; files must have been flushed. False if a read fails.
    bool ReadBin(std::size_t bin, Measurements& history) const;

private:
    std::string MagnitudeFile(std::size_t bin) const { return FileName(bin, "_m.tmp"); }
    std::string AdvanceFile(std::size_t bin) const { return FileName(bin, "_p.tmp"); }
    std::string FileName(std::size_t bin, const char* suffix) const;

    // A page has one column of m_pageFrames entries per bin. With files there is only one.
    std::vector<Measurements> m_pages;
    std::size_t m_pageFrames = 50;
    std::size_t m_frames = 0;

    std::shared_ptr<const LockedFolder> m_folder;
    std::size_t m_channel = 0;
    std::size_t m_flushedFrames = 0;
    bool m_writeFailed = false;
};

}  // namespace sonavex::ambiance
