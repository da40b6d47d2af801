#pragma once

#include <functional>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "sonavex/effect.h"

// Each of these stands between the example's driver and an effect, and turns the driver's polite
// calls into those of a host with an awkward habit.

namespace sonavex::test {

class Intermediary : public IEffectInstance {
public:
    explicit Intermediary(std::unique_ptr<IEffectInstance> effect) : m_effect(std::move(effect)) {}

    HRESULT SetInputType(const AudioFormat* format) override {
        m_format = *format;
        return m_effect->SetInputType(format);
    }
    HRESULT GetInputType(AudioFormat* format) override { return m_effect->GetInputType(format); }
    HRESULT GetBufferInfo(BufferInfo* info) override { return m_effect->GetBufferInfo(info); }
    HRESULT GetParamCount(uint32_t* count) override { return m_effect->GetParamCount(count); }
    bool QueryParamFlag(const uint32_t* index) override { return m_effect->QueryParamFlag(index); }
    HRESULT GetParamInfo(uint32_t index, ParamInfo* info) override {
        return m_effect->GetParamInfo(index, info);
    }
    HRESULT SetParam(uint32_t index, const void* value) override {
        return m_effect->SetParam(index, value);
    }
    HRESULT GetParam(uint32_t index, void* value) override {
        return m_effect->GetParam(index, value);
    }
    HRESULT Reset() override { return m_effect->Reset(); }
    DSP_ID GetEffectId() override { return m_effect->GetEffectId(); }

    HRESULT ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out, int32_t* outBytes) final;
    HRESULT ProcessPlanar(uint8_t* const* in, uint32_t inBytes, uint8_t* const* out,
                          int32_t* outBytes) final;

protected:
    /// A processing call in either layout: an interleaved block counts as a single plane.
    struct Call {
        bool isPlanar;
        std::vector<uint8_t*> in;
        std::vector<uint8_t*> out;
        std::size_t inBytes;
        int32_t* outBytes;
    };

    virtual HRESULT Process(Call call);

    std::unique_ptr<IEffectInstance> m_effect;
    AudioFormat m_format{};
    std::mt19937 m_random;
};

/// Sends blocks of random sizes.
class UnevenBlocks final : public Intermediary {
public:
    using Intermediary::Intermediary;
    HRESULT GetBufferInfo(BufferInfo* info) override;
};

/// Offers room for three frames in some early calls, with guard bytes behind it, and repeats the
/// call with full room if that is refused.
class TooLittleRoom final : public Intermediary {
public:
    using Intermediary::Intermediary;

private:
    HRESULT Process(Call call) override;

    int m_calls = 0;
};

/// Passes the same memory as input and output.
class InPlace final : public Intermediary {
public:
    using Intermediary::Intermediary;

private:
    HRESULT Process(Call call) override;
};

/// Checks that a block with a NaN or an infinity in it is left as it was, unless it is also the
/// output. (Another block an effect may use as its own work space, as its interface allows.)
class KeepsBadSamplesAsTheyWere final : public Intermediary {
public:
    using Intermediary::Intermediary;

private:
    HRESULT Process(Call call) override;
};

/// Uses the instance for a stream of another format first, and does not reset it.
class SecondFormat final : public Intermediary {
public:
    using Intermediary::Intermediary;
    HRESULT SetInputType(const AudioFormat* format) override;
};

/// Offers a format with no channels after each format that it sets, as a host that tries formats
/// does, and goes on with the one before (offering it again if the effect dropped it).
class TriesAFormatWithoutChannels final : public Intermediary {
public:
    using Intermediary::Intermediary;
    HRESULT SetInputType(const AudioFormat* format) override;
};

/// Offers each format with a block align of 0 first, for effects that work it out themselves.
class LeavesOutTheBlockAlign final : public Intermediary {
public:
    using Intermediary::Intermediary;
    HRESULT SetInputType(const AudioFormat* format) override;
};

/// Gives one of the user's parameters a random value within its range after each block.
class RestlessSettings final : public Intermediary {
public:
    using Intermediary::Intermediary;

private:
    HRESULT Process(Call call) override;
};

}  // namespace sonavex::test
