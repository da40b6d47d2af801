/*
 * Plays interleaved audio faster or slower by passing each block through a TempoChanger. Speed and
 * pitch mode are kept in this object, so they can be set before Configure has made the changer and
 * are handed over then. Each block goes in and what output fits is taken out in the same call; an
 * empty block ends the stream.
 */
#include "sonavex/companions/time_stretcher.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "siblings/common/served_class.h"
#include "siblings/common/stream_object.h"
#include "siblings/time_stretcher/tempo_changer.h"
#include "sonavex/companions/classes.h"

namespace sonavex::companion {
namespace {

constexpr float kMinSpeed = 0.5f;
constexpr float kMaxSpeed = 2.0f;

class TimeStretcher final : public StreamObject<ITimeStretcher> {
public:
    explicit TimeStretcher(IUnknown* outer) : StreamObject(outer) {}

    HRESULT GetOutputBufferSize(uint32_t* bytes, uint32_t* align) override {
        // A lower speed needs more room: 1000 frames give 2000 at 0.5 and, rounded up, 667 at 1.5.
        const auto frames = static_cast<uint32_t>(std::ceil(BlockFrames() / double{m_speed}));
        return ReportSize(frames * Format().nBlockAlign, Format().nBlockAlign, bytes, align);
    }

    HRESULT SetParam(uint32_t index, const void* value) override {
        if (!value) return E_POINTER;
        if (index == kSpeed) {
            float speed = 0.0f;
            std::memcpy(&speed, value, sizeof(speed));
            // A NaN compares false with both bounds and would pass through the clamp. Infinities
            // are refused too, while a finite 3.0 is accepted as 2.0.
            if (!std::isfinite(speed)) return E_INVALIDARG;
            m_speed = std::clamp(speed, kMinSpeed, kMaxSpeed);
        } else if (index == kKeepPitch) {
            std::memcpy(&m_keepPitch, value, sizeof(m_keepPitch));
        } else {
            return E_INVALIDARG;
        }
        return CatchAtBoundary([this] { return SendSettings(); });
    }

    HRESULT GetParamRange(uint32_t index, float* range) override {
        if (!range) return E_POINTER;
        if (index != kSpeedRange) return E_INVALIDARG;
        range[0] = kMinSpeed;
        range[1] = kMaxSpeed;
        return S_OK;
    }

    HRESULT Reset() override {
        return CatchAtBoundary([this] {
            if (m_changer) m_changer->Reset();
            return S_OK;
        });
    }

private:
    HRESULT Configure() override {
        m_changer = std::make_unique<TempoChanger>(Format());
        // The new changer starts at its own default speed, so the settings must be sent again.
        return SendSettings();
    }

    HRESULT SendSettings() {
        if (m_changer) m_changer->SetSpeed(m_speed, m_keepPitch != 0);
        return S_OK;
    }

    HRESULT ProcessBlock(ByteSpan in, WritableByteSpan& out) override {
        in.empty() ? m_changer->EndStream() : m_changer->Put(in);
        // Output that does not fit stays in the changer for a later call.
        out = out.first(m_changer->Take(out));
        return S_OK;
    }

    float m_speed = 1.0f;
    uint32_t m_keepPitch = 1;
    std::unique_ptr<TempoChanger> m_changer;
};

}  // namespace

SONAVEX_SERVE_CLASS(TimeStretcher, kTimeStretcherClass)

}  // namespace sonavex::companion
