/*
 * Turns frames that arrive one at a time into a history for each bin. Append spreads a frame over
 * the columns of a page; in memory the pages pile up, while with files a single page is written
 * out when full and used again. ReadBin joins the columns of one bin. OpenTempFiles has to come
 * before the first Append, since it replaces the whole record.
 */
#include "effects/dynamics/ambiance_match/frame_store.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace sonavex::ambiance {
namespace {

constexpr uint64_t kFrameBytes = kBins * (sizeof(float) + sizeof(int16_t));
constexpr uint64_t kMostFramesPerFlush = 4000;

uint64_t MostFramesIn(uint64_t learnLength) {
    return learnLength / kHop + 1;
}

}  // namespace

uint64_t BlockBufferBytes(uint64_t learnLength) {
    constexpr uint64_t kMostFrames = std::numeric_limits<uint64_t>::max() / kFrameBytes;
    // Limited before the multiplication, which would overflow for the greatest lengths.
    return std::min(MostFramesIn(learnLength), kMostFrames) * kFrameBytes;
}

std::string FrameStore::FileName(std::size_t bin, const char* suffix) const {
    return std::to_string(m_channel) + '_' + std::to_string(bin) + suffix;
}

void FrameStore::OpenTempFiles(std::shared_ptr<const LockedFolder> folder, std::size_t channel,
                               uint64_t learnLength, uint64_t budgetBytes) {
    FrameStore store;
    store.m_folder = std::move(folder);
    store.m_channel = channel;
    // A page holds at least one frame, however small the budget. At 12294 bytes per frame, a
    // budget of 1000000 bytes gives 81.
    store.m_pageFrames = std::clamp<uint64_t>(budgetBytes / kFrameBytes, 1, kMostFramesPerFlush);
    const uint64_t frames = MostFramesIn(learnLength);
    for (std::size_t bin = 0; bin < kBins; ++bin) {
        if (!store.m_folder->Create(store.MagnitudeFile(bin), frames * sizeof(float)) ||
            !store.m_folder->Create(store.AdvanceFile(bin), frames * sizeof(int16_t))) {
            return;
        }
    }
    *this = std::move(store);
}

void FrameStore::Append(const Measurements& frame) {
    const std::size_t heldFrames = m_frames - m_flushedFrames;
    // True at the first frame and, in memory, after each full page. With files a flush brings
    // heldFrames back to 0, so the same page is filled again.
    if (heldFrames == m_pages.size() * m_pageFrames) m_pages.emplace_back(kBins * m_pageFrames);
    Measurements& page = m_pages.back();
    const std::size_t row = heldFrames % m_pageFrames;
    for (std::size_t bin = 0; bin < kBins; ++bin) {
        page.magnitudes[bin * m_pageFrames + row] = frame.magnitudes[bin];
        page.advances[bin * m_pageFrames + row] = frame.advances[bin];
    }
    ++m_frames;
    if (row + 1 == m_pageFrames) FlushTempFiles();
}

bool FrameStore::FlushTempFiles() {
    if (!UsesFiles()) return true;
    const std::size_t heldFrames = m_frames - m_flushedFrames;
    for (std::size_t bin = 0; bin < kBins && heldFrames > 0 && !m_writeFailed; ++bin) {
        const auto write = [&](const std::string& name, const auto& columns) {
            const auto column = std::span(columns).subspan(bin * m_pageFrames, heldFrames);
            // The offset depends on the entry size: after 4000 frames, magnitudes go on at byte
            // 16000 and advances at 8000.
            return m_folder->Write(name, m_flushedFrames * sizeof(column[0]),
                                   std::as_bytes(column));
        };
        m_writeFailed = !write(MagnitudeFile(bin), m_pages.back().magnitudes) ||
                        !write(AdvanceFile(bin), m_pages.back().advances);
    }
    // Counted as flushed even after a failure, so that the page is reused and memory does not
    // grow.
    m_flushedFrames = m_frames;
    return !m_writeFailed;
}

bool FrameStore::ReadBin(std::size_t bin, Measurements& history) const {
    if (UsesFiles()) {
        const auto read = [this](const std::string& name, auto& values) {
            return m_folder->Read(name, 0, std::as_writable_bytes(std::span(values)));
        };
        return read(MagnitudeFile(bin), history.magnitudes) &&
               read(AdvanceFile(bin), history.advances);
    }
    for (std::size_t first = 0; first < m_frames; first += m_pageFrames) {
        const Measurements& page = m_pages[first / m_pageFrames];
        // The last page may be partly filled: 120 frames in pages of 50 are copied as 50, 50 and
        // 20.
        const std::size_t count = std::min(m_pageFrames, m_frames - first);
        std::copy_n(&page.magnitudes[bin * m_pageFrames], count, &history.magnitudes[first]);
        std::copy_n(&page.advances[bin * m_pageFrames], count, &history.advances[first]);
    }
    return true;
}

}  // namespace sonavex::ambiance
