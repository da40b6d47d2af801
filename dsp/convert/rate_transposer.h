#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace sonavex {

/// SoundTouch's rate transposer without the tempo stage behind it, so that frames flow out as
/// evenly as they come in. Works on interleaved floats and is never flushed.
class RateTransposer {
public:
    /// `ratio` is the input rate over the output rate.
    RateTransposer(std::size_t channels, double ratio);
    ~RateTransposer();

    void Put(std::span<const float> samples);
    std::size_t ReadyFrames() const;
    /// Takes as many whole frames as are ready and fit, and returns their number.
    std::size_t Receive(std::span<float> samples);

private:
    class Stage;

    std::size_t m_channels;
    std::vector<std::unique_ptr<Stage>> m_stages;
};

}  // namespace sonavex
