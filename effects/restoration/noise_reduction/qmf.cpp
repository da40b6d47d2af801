/*
 * Runs a two-band filter bank in polyphase form: sample pairs are dealt to an even and an odd
 * branch, and the sum and difference of their outputs are the low and the high band. Synthesis
 * forms sum and difference again, filters with the same taps and interleaves the results. Each
 * branch carries its history from block to block, so one object serves one signal, with its blocks
 * in order.
 */
#include "effects/restoration/noise_reduction/qmf.h"

#include <algorithm>

#include "platform/numeric/correlation.h"
#include "platform/numeric/vector_math.h"

namespace sonavex::nr {
namespace {

// The first halves of the symmetric prototypes.
constexpr float kHalf32[] = {0.000720379467f, -0.00141803897f, -0.00123262324f, 0.00419843337f,
                             0.00139764324f,  -0.00940794405f, -0.0001432141f,  0.0179404132f,
                             -0.00415686518f, -0.0312125273f,  0.014531374f,    0.0529455543f,
                             -0.039313525f,   -0.0998032019f,  0.128520399f,    0.466412932f};
constexpr float kHalf64[] = {4.98152331e-05f, -0.000128370026f, -0.000109210319f, 0.000290748518f,
                             0.000230395453f, -0.000611194584f, -0.000379481906f, 0.00115341425f,
                             0.000527879805f, -0.00200171024f,  -0.000614068529f, 0.00324613298f,
                             0.000563296257f, -0.00499673141f,  -0.00024692071f,  0.00736882444f,
                             -0.00049983256f, -0.0104995184f,   0.00190794736f,   0.0145843821f,
                             -0.00432147132f, -0.0199318416f,   0.00828842819f,   0.0271493029f,
                             -0.0148487715f,  -0.0376411565f,   0.0264403932f,    0.0554299243f,
                             -0.0509418845f,  -0.0977911353f,   0.138225779f,     0.460093498f};

// A little under the square root of 2, and not applied to the first tap. Both are part of the
// effect's sound: the whole tree loses 0.2 dB.
constexpr float kBankGain = 1.41f;

}  // namespace

std::vector<float> QmfPrototype(QmfLength length) {
    std::span<const float> half = kHalf32;
    if (length == QmfLength::k64Taps) half = kHalf64;
    std::vector<float> taps(2 * half.size());
    for (std::size_t i = 0; i < half.size(); ++i)
        taps[i] = taps[taps.size() - 1 - i] = half[i] * kBankGain;
    taps[0] = half[0];
    return taps;
}

QMFKernel::QMFKernel(QmfLength length, std::size_t frameSize) {
    const std::vector<float> prototype = QmfPrototype(length);
    // Since the prototype is mirrored, the odd branch holds the even one's taps backwards, apart
    // from the gain of the first tap.
    for (std::size_t i = 0; i < prototype.size(); ++i)
        (i % 2 == 0 ? m_even : m_odd).taps.push_back(prototype[i]);
    for (Branch* branch : {&m_even, &m_odd}) {
        branch->output.resize(frameSize / 2);
        // The history is one sample shorter than the branch's taps: 15 samples for a prototype of
        // 32.
        branch->line.resize(GroupDelay() + frameSize / 2);
    }
}

void QMFKernel::Branch::Filter() {
    numeric::Correlate(taps, line, output);
    // The end of the line becomes the next block's history. The ranges may overlap, which a copy
    // towards the front allows.
    std::ranges::copy(std::span(line).subspan(output.size()), line.begin());
}

void QMFAnalysis::Transform(std::span<const float> in, std::span<float> low,
                            std::span<float> high) {
    const std::span<float> even = m_even.Input();
    const std::span<float> odd = m_odd.Input();
    for (std::size_t i = 0; i < even.size(); ++i) {
        even[i] = in[2 * i];
        odd[i] = in[2 * i + 1];
    }
    m_even.Filter();
    m_odd.Filter();
    numeric::Add(m_even.output, m_odd.output, low);
    numeric::Subtract(m_even.output, m_odd.output, high);
}

void QMFSynthesis::Transform(std::span<const float> low, std::span<const float> high,
                             std::span<float> out) {
    // With unchanged bands the sum is twice the analysis's even output and the difference twice
    // its odd one. Each now goes through the other branch, so every sample meets both sets of
    // taps.
    numeric::Subtract(low, high, m_even.Input());
    numeric::Add(low, high, m_odd.Input());
    m_even.Filter();
    m_odd.Filter();
    // The odd branch carries what came in as even samples, so its output goes first in each pair.
    for (std::size_t i = 0; i < low.size(); ++i) {
        out[2 * i] = m_odd.output[i];
        out[2 * i + 1] = m_even.output[i];
    }
}

}  // namespace sonavex::nr
