#include "framework/hosted/effects_object_adapter.h"

#include "dsp/scratch.h"
#include "framework/hosted/hosted_object.h"
#include "sonavex/companions/classes.h"

namespace sonavex {
namespace {

void KeepFirstOfTwoChannels(SampleType type, ByteSpan stereo, uint8_t* mono) {
    VisitPcm(type, [=](auto pcm) {
        for (std::size_t i = 0; i < stereo.size() / (2 * pcm.kBytes); ++i)
            pcm.Store(mono, i, pcm.Load(stereo.data(), 2 * i));
    });
}

}  // namespace

EffectsObjectAdapter::EffectsObjectAdapter(CComLoader& loader, ParamTable params, Samples samples)
    : EffectEngine(params, samples),
      m_object(loader.Create<IEffectsObject>(kEffectsObjectClass.clsid)) {}

EffectsObjectAdapter::~EffectsObjectAdapter() {
    if (m_object) m_object->Flush();
}

HRESULT EffectsObjectAdapter::CheckFormat(const AudioFormat& format) const {
    return m_object ? EffectEngine::CheckFormat(format) : E_FAIL;
}

HRESULT EffectsObjectAdapter::SetInputType(const AudioFormat& format) {
    return m_object->SetInputFormat(&format);
}

HRESULT EffectsObjectAdapter::GetInputType(AudioFormat& format) {
    m_object->GetInputFormat(&format);
    // An object that doubles mono may report the doubled stream.
    if (format.nChannels == 2 && ObjectOutputFormat().nChannels == 1) {
        format.nChannels = 1;
        UpdateDerivedFields(format);
    }
    return S_OK;
}

HRESULT EffectsObjectAdapter::GetBufferInfo(BufferInfo& info) {
    QueryBufferSizes(*m_object, info);
    return S_OK;
}

BlockResult EffectsObjectAdapter::Process(ByteSpan in, WritableByteSpan out) {
    const AudioFormat format = ObjectOutputFormat();
    if (format.nChannels != 1) return ProcessThrough(*m_object, in, out);

    const std::size_t monoBytes = in.size() - in.size() % format.nBlockAlign;
    if (out.size() < monoBytes) return BlockResult::Failure(E_INVALIDARG);
    const WritableByteSpan doubled = Scratch(m_doubled, 2 * monoBytes);
    BlockResult block = ProcessThrough(*m_object, in, doubled);
    KeepFirstOfTwoChannels(SampleTypeOf(format), doubled.first(block.bytes), out.data());
    block.bytes /= 2;
    return block;
}

HRESULT EffectsObjectAdapter::Reset() {
    if (!m_object) return E_FAIL;
    m_object->Flush();
    return S_OK;
}

AudioFormat EffectsObjectAdapter::ObjectOutputFormat() const {
    AudioFormat format{};
    m_object->GetOutputFormat(&format);
    return format;
}

uint32_t EffectsObjectAdapter::Setting(uint32_t effect, uint32_t param) const {
    uint32_t code = 0;
    m_object->GetEffectParam(effect, param, &code);
    return code;
}

}  // namespace sonavex
