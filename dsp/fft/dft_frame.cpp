#include "dsp/fft/dft_frame.h"

#include <algorithm>
#include <numbers>

#include "platform/numeric/vector_math.h"
#include "platform/numeric/windows.h"
#include "platform/system/random.h"

namespace sonavex {
namespace {

void DrawPhases(const CDftFrame::Frames& magnitudes, CDftFrame::Frames& phases) {
    Random15 random(0);
    phases.assign(magnitudes.size(), std::vector<float>(magnitudes.front().size()));
    for (std::vector<float>& frame : phases) {
        for (float& phase : frame) {
            const float unit = static_cast<float>(random.Next()) / Random15::kMax * 2.0f - 1.0f;
            phase = static_cast<float>(unit * std::numbers::pi);
        }
    }
}

}  // namespace

CDftFrame::CDftFrame(std::size_t size, std::size_t hop, std::size_t historyLength)
    : m_transform(size),
      m_window(numeric::HannWindow(size)),
      m_hop(hop),
      m_historyLength(historyLength),
      m_rowStride((size + 2 + 15) / 16 * 16),  // every row aligned, so none needs copying
      m_frame(size) {}

void CDftFrame::ReconstructPhase(const Frames& magnitudes, Frames& phases, int iterations,
                                 float alpha) {
    if (magnitudes.empty()) return;
    if (phases.empty()) DrawPhases(magnitudes, phases);
    const std::size_t frames = m_historyCount + magnitudes.size();
    LoadBatch(magnitudes, phases);
    UpdateEnvelope(frames);

    for (int i = 0; i < iterations; ++i) {
        Synthesise(frames);
        Project(frames, alpha / (alpha + 1.0f));
    }

    phases.resize(magnitudes.size());
    for (std::size_t j = 0; j < phases.size(); ++j) {
        phases[j].assign(magnitudes.front().size(), 0.0f);
        numeric::Phase(Row(m_spectra, m_historyCount + j),
                       std::span(phases[j]).first(m_transform.Bins()));
    }
    KeepHistory(frames);
}

void CDftFrame::LoadBatch(const Frames& magnitudes, const Frames& phases) {
    const std::size_t values = (m_historyCount + magnitudes.size()) * m_rowStride;
    m_spectra.resize(values);
    m_targets.resize(values);
    m_projections.assign(values, 0.0f);
    for (std::size_t t = 0; t < m_historyCount; ++t)
        numeric::Magnitude(Row(m_spectra, t), Target(t));
    for (std::size_t j = 0; j < magnitudes.size(); ++j) {
        const std::size_t t = m_historyCount + j;
        std::copy_n(magnitudes[j].begin(), m_transform.Bins(), Target(t).begin());
        numeric::PolarToCartesian(Target(t), phases[j], Row(m_spectra, t));
    }
}

void CDftFrame::UpdateEnvelope(std::size_t frames) {
    const std::size_t length = (frames - 1) * m_hop + m_window.size();
    if (m_envelope.size() == length) return;
    m_envelope.assign(length, 0.0f);
    for (std::size_t t = 0; t < frames; ++t) {
        numeric::AddProduct(m_window, m_window,
                            std::span(m_envelope).subspan(t * m_hop, m_window.size()));
    }
    std::ranges::replace_if(
        m_envelope, [](float value) { return value <= 0.0f; }, 1.0f);
}

void CDftFrame::Synthesise(std::size_t frames) {
    m_signal.assign(m_envelope.size(), 0.0f);
    for (std::size_t t = 0; t < frames; ++t) {
        m_transform.Inverse(Row(m_spectra, t), m_frame);
        numeric::AddProduct(m_frame, m_window,
                            std::span(m_signal).subspan(t * m_hop, m_frame.size()));
    }
    numeric::Divide(m_signal, m_envelope, m_signal);
}

void CDftFrame::Project(std::size_t frames, float momentum) {
    for (std::size_t t = 0; t < frames; ++t) {
        const std::span<float> spectrum = Row(m_spectra, t);
        const std::span<float> projection = Row(m_projections, t);
        numeric::Scale(projection, -momentum, spectrum);
        numeric::Multiply(m_window, std::span(m_signal).subspan(t * m_hop), m_frame);
        m_transform.Forward(m_frame, projection);
        numeric::Add(projection, spectrum, spectrum);
        numeric::ImposeMagnitudes(Target(t), spectrum);
    }
}

void CDftFrame::KeepHistory(std::size_t frames) {
    m_historyCount = std::min(m_historyLength, frames);
    if (m_historyCount == frames) return;
    std::ranges::copy(std::span(m_spectra).last(m_historyCount * m_rowStride), m_spectra.begin());
}

}  // namespace sonavex
