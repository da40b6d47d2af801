#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace sonavex::nr {

enum class QmfLength { k32Taps, k64Taps };

/// The whole low-pass of a two-band bank, with the bank's gain.
std::vector<float> QmfPrototype(QmfLength length);

/// The two polyphase branches that both halves of a bank run, a block of sample pairs at a time.
class QMFKernel {
public:
    /// Analysis and synthesis together delay by twice this.
    std::size_t GroupDelay() const { return m_even.taps.size() - 1; }

protected:
    struct Branch {
        /// Where the next block goes.
        std::span<float> Input() { return std::span(line).last(output.size()); }
        void Filter();

        std::vector<float> taps;
        std::vector<float> line;  // the history, then the block
        std::vector<float> output;
    };

    QMFKernel(QmfLength length, std::size_t frameSize);

    Branch m_even;
    Branch m_odd;
};

/// Splits blocks of `frameSize` samples into two bands at half the rate. The high band comes out
/// with its spectrum inverted.
class QMFAnalysis : public QMFKernel {
public:
    QMFAnalysis(QmfLength length, std::size_t frameSize) : QMFKernel(length, frameSize) {}

    void Transform(std::span<const float> in, std::span<float> low, std::span<float> high);
};

class QMFSynthesis : public QMFKernel {
public:
    QMFSynthesis(QmfLength length, std::size_t frameSize) : QMFKernel(length, frameSize) {}

    void Transform(std::span<const float> low, std::span<const float> high, std::span<float> out);
};

}  // namespace sonavex::nr
