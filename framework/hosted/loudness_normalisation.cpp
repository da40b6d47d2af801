#include "sonavex/params/loudness_normalisation.h"

#include <algorithm>
#include <vector>

#include "dsp/decibels.h"
#include "framework/com_loader.h"
#include "framework/hosted/engines.h"
#include "framework/hosted/hosted_object.h"
#include "framework/library_loading.h"
#include "sonavex/companions/classes.h"
#include "sonavex/companions/leveling_object.h"
#include "sonavex/loudness_normaliser.h"

namespace sonavex {
namespace {

using namespace params::loudness_normalisation;

constexpr ParamSpec kParams[] = {
    {41, ValueType::kLoudnessPass, Display::kHidden, Unit::kNone},
    {42, ValueType::kUint32, Display::kHidden, Unit::kNone},
    {202, ValueType::kLoudnessValues, Display::kHidden, Unit::kNone},
};

/// The normaliser finds a gain for each clip in the first pass; the leveling object applies the
/// chosen one in the second.
class LoudnessNormalisationAdapter final : public EffectEngine {
public:
    explicit LoudnessNormalisationAdapter(CComLoader& loader)
        : EffectEngine(kParams, Samples::kNative),
          m_leveling(loader.Create<ILevelingObject>(kLevelingObjectClass.clsid)) {
        if (m_leveling) CreateLoudnessNormalizer();
        if (!m_normaliser) m_leveling.reset();
    }

    HRESULT CheckFormat(const AudioFormat& format) const override {
        if (!m_normaliser) return E_FAIL;
        if (!IsWellFormed(format)) return E_INVALIDARG;
        // Both companions read 32 bits as float.
        return SampleTypeOf(format) == SampleType::kInt32 ? VFW_E_TYPE_NOT_ACCEPTED : S_OK;
    }

    HRESULT SetInputType(const AudioFormat& format) override {
        const HRESULT result = m_leveling->SetInputFormat(&format);
        m_normaliser->Open(format.nChannels, format.wBitsPerSample, format.nSamplesPerSec);
        return result;
    }

    HRESULT GetInputType(AudioFormat& format) override {
        m_leveling->GetInputFormat(&format);
        return S_OK;
    }

    HRESULT GetBufferInfo(BufferInfo& info) override {
        QueryBufferSizes(*m_leveling, info);
        return S_OK;
    }

    HRESULT SetParam(uint32_t index, const void* value) override {
        if (index == kPass) {
            m_mode = ReadParam<uint32_t>(value);
            if (m_mode == kApply) FetchValues();
        } else if (index != kClip) {
            return E_INVALIDARG;
        } else if (m_mode == kAnalyse) {
            m_normaliser->EndAnalysis();
        } else if (const auto clip = ReadParam<uint32_t>(value); clip < m_loudnessValues.size()) {
            m_leveling->SetGain(GainToDb(m_loudnessValues[clip]));
        }
        return S_OK;
    }

    HRESULT GetParam(uint32_t index, void* value) override {
        if (index == kPass) return WriteParam<uint32_t>(value, m_mode);
        if (index != kValues) return E_INVALIDARG;
        const auto record = ReadParam<Values>(value);
        if (!m_normaliser || !record.values) return E_POINTER;
        if (record.capacity < 0) return E_INVALIDARG;
        FetchValues();
        std::copy_n(m_loudnessValues.begin(),
                    std::min<std::size_t>(m_loudnessValues.size(), record.capacity), record.values);
        return S_OK;
    }

    BlockResult Process(ByteSpan in, WritableByteSpan out) override {
        if (m_mode == kApply) return ProcessThrough(*m_leveling, in, out);
        if (m_mode == kAnalyse) m_normaliser->Analyze(in.data(), static_cast<int32_t>(in.size()));
        return BlockResult::Untouched();
    }

    HRESULT Reset() override {
        if (!m_normaliser) return E_FAIL;
        m_normaliser->Reset();
        return S_OK;
    }

private:
    void CreateLoudnessNormalizer() {
        m_module = LoadLibraryHolder(kNormaliserFile);
        if (!m_module) m_module = LoadLibraryFromModuleFolder(kNormaliserFile, ThisModule());
        if (const auto entry = m_module.Find<GetKvAuNormDllFn>(kNormaliserEntry))
            m_normaliser.reset(entry(nullptr));
    }

    void FetchValues() {
        int32_t count = 0;
        m_normaliser->GetValueCount(&count);
        m_loudnessValues.resize(std::max(count, 0));
        if (count > 0) m_normaliser->GetValues(m_loudnessValues.data());
    }

    // Both objects are held, or neither. The normaliser goes before its module.
    ComPtr<ILevelingObject> m_leveling;
    CModuleHolder m_module;
    std::unique_ptr<KvAuNormAPI> m_normaliser;
    uint32_t m_mode = kAnalyse;
    std::vector<float> m_loudnessValues;
};

}  // namespace

std::unique_ptr<EffectEngine> CreateLoudnessNormalisationEngine(DSP_ID, CComLoader& loader) {
    return std::make_unique<LoudnessNormalisationAdapter>(loader);
}

}  // namespace sonavex
