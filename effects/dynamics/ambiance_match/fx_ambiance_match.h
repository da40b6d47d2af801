#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "effects/dynamics/ambiance_match/ambiance_engine.h"
#include "framework/channel_workers.h"
#include "framework/planar_effect.h"
#include "sonavex/params/ambiance_match.h"

namespace sonavex {

/// Learns the tone of a room and fills the gaps of a programme with it, or generates it alone. A
/// pass ends with the block that is announced as the last, or with Reset, which gives no audio.
/// Each SetInputType forgets the profile and allows one learning pass.
class FxAmbianceMatch final : public PlanarEffect {
public:
    FxAmbianceMatch();

    bool QueryParamFlag(const uint32_t*) override { return true; }
    HRESULT SetParam(uint32_t index, const void* value) override;
    HRESULT GetParam(uint32_t index, void* value) override;
    HRESULT Reset() override;

private:
    using Mode = params::ambiance_match::Mode;

    HRESULT Configure() override;
    BlockFrames PreferredBlock() const override;
    Output OutputKind() const override { return IsLearning() ? Output::kNone : Output::kVariable; }
    HRESULT ProcessBlock(PlanarBlock& block) override;

    bool IsLearning() const { return m_mode != Mode::kFill && m_mode != Mode::kGenerate; }
    /// The current mode again changes nothing.
    void SetMode(Mode mode);
    void ApplyMode(Mode mode);
    void SetGain(float gainDb);
    HRESULT SetFolder(const void* text);
    HRESULT LoadProfile(const void* block);
    /// Returns the size; a null block is only measured.
    std::size_t SaveProfile(void* block) const;
    void ChooseStore();
    HRESULT FinishPass();

    Mode m_mode = Mode::kFill;
    bool m_lastBlock = false;
    bool m_storeDecisionPending = true;
    float m_gainDb = 0.0f;
    uint64_t m_learnLength = 0;
    uint64_t m_memoryBudgetBytes = 0;
    std::wstring m_tempFolder;
    std::vector<ambiance::CAmbianceEngine> m_engines;
    ChannelWorkers m_workers;
};

}  // namespace sonavex
