/*
 * Stands between the host and an effect and forwards the host's calls to it. Most go through
 * Guarded, which sets the floating-point mode and turns exceptions into results. SetInputType
 * drives the shared state: m_format remembers the answer, so that the same format given again
 * stops here, and m_input learns which float layout to scan. ProcessData and ProcessPlanar pass
 * their input through m_input and report the outcome to m_format, which after a Reset answers for
 * the effect again only once a block has succeeded or a format has been taken anew.
 */
#include "server/guarded_effect.h"

#include <utility>

#include "platform/com/boundary.h"
#include "platform/system/float_mode.h"
#include "server/finite_input.h"
#include "server/format_in_force.h"

namespace sonavex {
namespace {

class GuardedEffect final : public IEffectInstance {
public:
    GuardedEffect(std::unique_ptr<IEffectInstance> effect, BadSamples badSamples)
        : m_effect(std::move(effect)), m_zeroesBadSamples(badSamples == BadSamples::kZeroed) {}

    ~GuardedEffect() override {
        // Releasing the effect in the body keeps the mode in force during its destructor; left to
        // member destruction, it would run after floatMode is gone.
        const ScopedFlushToZero floatMode;
        m_effect.reset();
    }

    HRESULT SetInputType(const AudioFormat* format) override {
        if (!format) return E_POINTER;
        return Guarded([&] {
            // A format in force gets its earlier answer back, and neither the effect nor m_input
            // is disturbed in mid-stream.
            if (const auto answer = m_format.AnswerIfInForce(*format)) return *answer;
            const HRESULT result = m_effect->SetInputType(format);
            m_format.Answered(*format, result);
            if (m_zeroesBadSamples) FollowFormat(*format, result);
            return result;
        });
    }
    HRESULT GetInputType(AudioFormat* format) override {
        return format ? Call(&IEffectInstance::GetInputType, format) : E_POINTER;
    }
    HRESULT GetBufferInfo(BufferInfo* info) override {
        if (!info) return E_POINTER;
        return Guarded([&] {
            const HRESULT result = m_effect->GetBufferInfo(info);
            // The host may size its blocks by this answer, so the copy is made ready for that
            // size.
            if (m_zeroesBadSamples && Succeeded(result)) m_input.Prepare(info->inBytes);
            return result;
        });
    }
    HRESULT GetParamCount(uint32_t* count) override {
        return count ? Call(&IEffectInstance::GetParamCount, count) : E_POINTER;
    }
    bool QueryParamFlag(const uint32_t* index) override {
        return index && m_effect->QueryParamFlag(index);
    }
    HRESULT GetParamInfo(uint32_t index, ParamInfo* info) override {
        return info ? Call(&IEffectInstance::GetParamInfo, index, info) : E_POINTER;
    }
    HRESULT SetParam(uint32_t index, const void* value) override {
        return Call(&IEffectInstance::SetParam, index, value);
    }
    HRESULT GetParam(uint32_t index, void* value) override {
        return Call(&IEffectInstance::GetParam, index, value);
    }
    HRESULT ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out,
                        int32_t* outBytes) override {
        return Guarded([&] {
            // With BadSamples::kPassed, m_input has never followed a format, so its channel count
            // is 0 and the block goes on unscanned.
            const HRESULT result = m_input.Interleaved(in, inBytes, [&](const uint8_t* finite) {
                return m_effect->ProcessData(finite, inBytes, out, outBytes);
            });
            m_format.Processed(result);
            return result;
        });
    }
    HRESULT Reset() override {
        // Cleared first, so that the next format reaches the effect even when its Reset fails.
        m_format.Reset();
        return Call(&IEffectInstance::Reset);
    }
    HRESULT ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes, uint8_t* const* outPlanes,
                          int32_t* outBytes) override {
        return Guarded([&] {
            const HRESULT result = m_input.Planar(inPlanes, inBytes, [&](uint8_t* const* finite) {
                return m_effect->ProcessPlanar(finite, inBytes, outPlanes, outBytes);
            });
            m_format.Processed(result);
            return result;
        });
    }
    DSP_ID GetEffectId() override { return m_effect->GetEffectId(); }

private:
    /// Follows the format that the effect says it holds after an answer. Where it cannot say (it
    /// answers E_NOTIMPL, or succeeds without a format), a format it took is the one offered, and
    /// after a refusal it keeps the one before. The copy is made ready for the block it prefers.
    void FollowFormat(const AudioFormat& offered, HRESULT answer) {
        AudioFormat held{};
        const HRESULT asked = m_effect->GetInputType(&held);
        // What the effect holds decides, even after a refusal: if it still reports stereo 32-bit
        // float at 48000 Hz, scanning goes on with 2 channels, and at least 384000 bytes are asked
        // for.
        if (Succeeded(asked) && held.nChannels != 0) {
            m_input.Follow(held, S_OK, true);
        } else if (Failed(asked) && asked != E_NOTIMPL) {
            // Any other error is taken to mean that no format is held: the channel count drops to
            // 0 and scanning stops until a format is taken.
            m_input.Follow(offered, E_FAIL, false);
        } else {
            m_input.Follow(offered, answer, true);
        }
        BufferInfo info{};
        m_input.Prepare(Succeeded(m_effect->GetBufferInfo(&info)) ? info.inBytes : 0);
    }

    template <typename Operation>
    static HRESULT Guarded(Operation operation) {
        // Outlives the catch below, so the host's mode comes back after an exception as well.
        const ScopedFlushToZero floatMode;
        return CatchAtBoundary(operation);
    }

    template <typename Operation, typename... Arguments>
    HRESULT Call(Operation operation, Arguments... arguments) {
        return Guarded([&] { return (*m_effect.*operation)(arguments...); });
    }

    std::unique_ptr<IEffectInstance> m_effect;
    bool m_zeroesBadSamples;
    FiniteInput m_input;
    FormatInForce m_format;
};

}  // namespace

std::unique_ptr<IEffectInstance> Guard(std::unique_ptr<IEffectInstance> effect,
                                       BadSamples badSamples) {
    return std::make_unique<GuardedEffect>(std::move(effect), badSamples);
}

}  // namespace sonavex
