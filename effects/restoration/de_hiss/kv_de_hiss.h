#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/restoration/de_hiss/hiss_learner.h"
#include "effects/restoration/de_hiss/hiss_remover.h"
#include "framework/channel_workers.h"
#include "framework/output_queue.h"
#include "framework/planar_effect.h"
#include "sonavex/params/de_hiss.h"

namespace sonavex::dehiss {

/// Removes broadband hiss below a noise profile, which comes from a preset, from learning or from
/// the host. A new format, any preset and entering the learning mode all make the profile flat.
/// Leaving a removal mode for learning gives back the audio that the removers hold.
class KvDeHiss final : public PlanarEffect {
public:
    KvDeHiss();

    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT Reset() override;
    HRESULT ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes, uint8_t* const* outPlanes,
                          int32_t* outBytes) override;

private:
    struct Channel {
        explicit Channel(const FrameLayout& layout)
            : profile(layout.bins), learner(layout), remover(layout) {}

        std::vector<float> profile;  // MDCT magnitudes
        HissLearner learner;
        HissRemover remover;
    };

    HRESULT CheckFormat(const AudioFormat& format) const override;
    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override { return {16384, 32768}; }
    Output OutputKind() const override { return Output::kVariable; }
    HRESULT ProcessBlock(PlanarBlock& block) override;

    void ProcessChannel(std::size_t c, std::span<const float> samples);
    /// The current removal mode again changes nothing.
    void SetMode(uint32_t mode);
    void FlushRemovers();
    void ApplyPreset(uint32_t preset);
    void SetFlatProfile();
    HRESULT LoadProfile(const void* planes);
    HRESULT StoreProfile(const void* planes) const;

    uint32_t m_preset = 1;
    float m_presetLevelDb = 0.0f;
    uint32_t m_mode = params::de_hiss::kRemove;
    bool m_endOfStream = false;
    GateSettings m_gate;
    uint32_t m_estimator = params::de_hiss::kAutomaticBand;
    float m_lowFrequencyHz = 0.0f;
    float m_highFrequencyHz = 0.0f;
    BinRange m_givenBand;  // for the format at the time when each frequency was set

    std::unique_ptr<const FrameLayout> m_layout;
    std::vector<Channel> m_channels;
    OutputQueue m_output;
    ChannelWorkers m_workers;
};

}  // namespace sonavex::dehiss
