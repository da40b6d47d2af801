#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sonavex::denoise {

/// Martin's noise estimate by minimum statistics (2001): per bin, the least of an optimally
/// smoothed power over the last 1.5 s, corrected for the bias of taking a minimum.
class CMinimumStatisticsTracker {
public:
    CMinimumStatisticsTracker(double stepSeconds, std::size_t bins);

    /// Takes one frame's finite powers. The estimate lasts until the next call.
    std::span<const double> Update(std::span<const double> power);
    /// The next frame starts the estimate afresh.
    void Reset() { m_frames = 0; }

    /// M(D): how far the minimum of D values lies below their mean, from 0 towards 1.
    static double LookupBias(double windowFrames);

private:
    /// The factor from the minimum over a number of frames to the mean.
    class MinimumBias {
    public:
        explicit MinimumBias(std::size_t frames);
        double For(double degreesOfFreedom) const {
            return 1.0 + m_numerator / (degreesOfFreedom - m_twiceM);
        }

    private:
        double m_twiceM;
        double m_numerator;
    };

    /// The search window is a ring of sub-windows, so that it slides without keeping every frame.
    struct SearchWindow {
        explicit SearchWindow(double stepSeconds);

        std::size_t subWindows;
        std::size_t subWindowFrames;
    };

    using Bins = std::vector<double>;

    void Start(std::span<const double> power);
    void SmoothPower(std::span<const double> power);
    double EstimateInverseDof();
    void FollowMinima(double meanInverseDof);
    void CloseSubWindow(double meanInverseDof);
    double DecayOver(double timeConstantSeconds) const;

    double m_stepSeconds;
    SearchWindow m_search;
    MinimumBias m_windowBias;
    MinimumBias m_subWindowBias;

    uint64_t m_frames = 0;
    double m_smoothingCorrection = 1.0;
    Bins m_smoothed;
    Bins m_mean;
    Bins m_meanSquare;
    Bins m_inverseDof;
    Bins m_noise;

    std::size_t m_subWindowFrame = 0;
    std::size_t m_newestSubWindow = 0;
    std::vector<Bins> m_pastMinima;  // per sub-window
    Bins m_minimum;                  // of the whole window
    Bins m_runningMinimum;           // of this sub-window, with the whole window's bias
    Bins m_subWindowMinimum;         // the same with the sub-window's bias
    std::vector<uint8_t> m_fellNow;
    std::vector<uint8_t> m_fellInside;  // within the sub-window, not at its ends
};

}  // namespace sonavex::denoise
