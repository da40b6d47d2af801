#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "effects/music/remix/analysis_control.h"
#include "effects/music/remix/chroma_frame.h"
#include "effects/music/remix/repeat_record.h"

namespace sonavex::remix {

/// The similarity of every frame with every earlier one: row r holds frame r + 1 against the
/// frames 1, 2, ..., r + 1 before it (lag index l is a lag of l + 1 frames).
class LagMatrix {
public:
    /// Stops early, and answers false, when an abort is requested.
    bool Build(std::span<const ChromaFrame> frames, AnalysisControl& control);

    std::size_t Rows() const { return m_rows; }
    std::span<const float> Row(std::size_t r) const {
        return std::span(m_cells).subspan(r * (r + 1) / 2, r + 1);
    }

private:
    std::size_t m_rows = 0;
    std::vector<float> m_cells;
};

/// Finds where a song repeats itself. From the lag matrix it takes a profile of how strongly each
/// lag recurs (over the mean of its neighbourhood), picks the lags that stand out by persistence,
/// splits them into a strong and a weak tier by Otsu's threshold, and for each lag finds the
/// stretches of time that match the song one lag earlier.
class StructureAnalysis {
public:
    StructureAnalysis(std::span<const ChromaFrame> frames, AnalysisControl& control);

    /// Drives the progress from 0 to 1. The records count in frames of `hopInputSamples` input
    /// samples.
    RepeatLists Run(int64_t hopInputSamples);

private:
    struct LagPeak {
        std::size_t lag;  ///< Lag index.
        float strength;
    };
    struct LagProfile {
        std::vector<float> mean;
        std::vector<int32_t> count;
    };
    struct Tiers {
        std::vector<LagPeak> strong;
        std::vector<LagPeak> weak;
    };

    bool IsSilent(std::size_t frame) const { return m_frames[frame].silent; }
    bool BuildProfile(LagProfile& profile);
    std::vector<LagPeak> FindPeaks(const LagProfile& profile) const;
    static Tiers SplitTiers(std::vector<LagPeak> peaks);
    std::vector<LagPeak> Refine(std::span<const LagPeak> candidates,
                                std::span<const float> profile);
    /// Answers false when it stopped for an abort.
    bool ExtractRepeats(std::span<const LagPeak> lags, std::vector<RepeatRecord>& out, float base,
                        float span);
    void FindRuns(std::size_t lag, std::vector<RepeatRecord>& out) const;
    RepeatLists Stop();

    std::span<const ChromaFrame> m_frames;
    AnalysisControl& m_control;
    LagMatrix m_matrix;
    std::vector<uint8_t> m_usedLags;
};

}  // namespace sonavex::remix
