#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dsp/convert/polyphase_resampler.h"
#include "effects/neural/common/model_library.h"
#include "effects/neural/music_balance/spectrogram_engine.h"
#include "framework/planar_effect.h"

namespace sonavex {

/// Splits the first two channels into vocals and accompaniment, and mixes them again with a level
/// for each. About 12 seconds are held back, and empty blocks drain them. The levels are applied
/// as audio leaves, so they act at once. A block holds the lock only while it takes audio from the
/// queues, so that the levels can be set while the model runs.
class FxMusicBalance final : public PlanarEffect {
public:
    FxMusicBalance();

    HRESULT GetBufferInfo(BufferInfo* info) override;
    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT Reset() override;

private:
    struct Level {
        float db = 0.0f;
        float gain = 1.0f;
    };

    struct Channel {
        CPolyphaseResampler toEngineRate;
        CPolyphaseResampler toStreamRate;
        SampleQueue mixed;  // at the stream's rate: what the resampler gave beyond the room
    };

    HRESULT CheckFormat(const AudioFormat& format) const override;
    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override { return {4096, 4096}; }
    Output OutputKind() const override { return Output::kVariable; }
    HRESULT ProcessBlock(PlanarBlock& block) override;

    bool CreateInference();
    /// Appends to the block's output as much as is separated, owed and fits.
    void Drain(PlanarBlock& block);
    void Finish(PlanarBlock& block);
    std::span<const float> MixVocalsAccompaniment(MbSpectrogramEngine::Stems& stems,
                                                  std::size_t most);

    std::array<Level, 2> m_levels;  // by parameter index
    CModuleHolder m_library = LoadSonavexExLibrary();
    neural::ModelPtr<mb::Inference> m_model;
    std::unique_ptr<MbSpectrogramEngine> m_engine;
    std::vector<Channel> m_channels;
    std::vector<float> m_mix;
    std::size_t m_pendingFrames = 0;
};

}  // namespace sonavex
