#include "framework/fx_inst.h"

#include <algorithm>

#include "dsp/scratch.h"
#include "framework/buffer_sizes.h"
#include "framework/library_loading.h"
#include "sonavex/companions/classes.h"

namespace sonavex {
namespace {

/// The planar frame takes 16- and 32-bit samples in the standard speaker layouts only.
bool SuitsPlanarFrame(const AudioFormat& format) {
    const bool anyCount = format.wBitsPerSample == 8 || format.wBitsPerSample == 24;
    const unsigned channels = format.nChannels;
    return format.nBlockAlign != 0 &&
           (anyCount || channels == 1 || (channels % 2 == 0 && channels <= kMaxChannels));
}

HRESULT Report(const BlockResult& block, int32_t& outBytes) {
    if (block.reportsBytes) outBytes = static_cast<int32_t>(block.bytes);
    return block.result;
}

}  // namespace

bool HasPlanes(const uint8_t* const* planes, std::size_t channels) {
    return planes && std::find(planes, planes + channels, nullptr) == planes + channels;
}

CAFxInst::CAFxInst(DSP_ID effectId, EngineFactory createEngine) : m_effectId(effectId) {
    RegisterSiblingFilters();
    if (createEngine) m_engine = createEngine(effectId, m_loader);
}

void CAFxInst::RegisterSiblingFilters() {
    m_loader.SetFolder(GetModuleFolderW(ThisModule()).c_str());
    for (const CompanionClass& companion : {kEffectsObjectClass, kNoiseReductionWrapperClass,
                                            kTimeStretcherClass, kLevelingObjectClass}) {
        m_loader.AddMapping(companion.clsid, companion.fileName);
    }
}

HRESULT CAFxInst::SetInputType(const AudioFormat* format) {
    if (format->nChannels == 0) return E_FAIL;
    const CAutoLock lock(m_lock);
    m_initialised = false;
    if (!m_engine) return E_NOTIMPL;
    if (const HRESULT result = m_engine->CheckFormat(*format); Failed(result)) return result;

    const HRESULT result =
        m_engine->SetInputType(NeedsBridge(*format) ? SixteenBitBridge::View(*format) : *format);
    if (Failed(result)) return result;
    m_inputFormat = *format;
    m_initialised = true;
    return result;
}

HRESULT CAFxInst::GetInputType(AudioFormat* format) {
    if (!m_initialised) return E_FAIL;
    if (!m_engine) return E_NOTIMPL;
    AudioFormat reported = m_inputFormat;
    if (const HRESULT result = m_engine->GetInputType(reported); Failed(result)) return result;
    *format = IsFloatFormat(m_inputFormat) ? m_inputFormat : reported;
    return S_OK;
}

HRESULT CAFxInst::GetBufferInfo(BufferInfo* info) {
    if (!m_initialised) return E_FAIL;
    info->flags = kDefaultBufferFlags;
    info->flags2 = kDefaultBufferFlags2;
    if (!m_engine) return E_FAIL;
    if (const HRESULT result = m_engine->GetBufferInfo(*info); Failed(result)) return result;
    if (NeedsBridge(m_inputFormat)) SixteenBitBridge::WidenSizes(*info);
    return S_OK;
}

HRESULT CAFxInst::GetParamCount(uint32_t* count) {
    if (!m_engine) return E_NOTIMPL;
    *count = static_cast<uint32_t>(m_engine->Params().size());
    return S_OK;
}

bool CAFxInst::QueryParamFlag(const uint32_t* index) {
    return m_engine && m_engine->QueryParamFlag(*index);
}

HRESULT CAFxInst::GetParamInfo(uint32_t index, ParamInfo* info) {
    info->valueType = ValueType::kNone;
    info->displayKind = Display::kPlain;
    info->unit = Unit::kNone;
    if (!m_engine || m_engine->Params().empty()) return E_NOTIMPL;
    return m_engine->GetParamInfo(index, *info);
}

HRESULT CAFxInst::SetParam(uint32_t index, const void* value) {
    if (!value) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    if (!m_engine) return E_NOTIMPL;
    if (!IsAdmissible(m_engine->Params(), index, value)) return E_INVALIDARG;
    return m_engine->SetParam(index, value);
}

HRESULT CAFxInst::GetParam(uint32_t index, void* value) {
    if (!value) return E_POINTER;
    return m_engine ? m_engine->GetParam(index, value) : E_NOTIMPL;
}

HRESULT CAFxInst::ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out, int32_t* outBytes) {
    if (!in || !out || !outBytes) return E_POINTER;
    const CAutoLock lock(m_lock);
    if (!m_engine || m_engine->IsPlanar()) return E_NOTIMPL;
    if (inBytes < 0 || *outBytes < 0) return E_INVALIDARG;
    if (!m_initialised) return E_FAIL;
    return Report(RunEngine({in, in + inBytes}, {out, out + *outBytes}), *outBytes);
}

HRESULT CAFxInst::Reset() {
    const CAutoLock lock(m_lock);
    return m_engine ? m_engine->Reset() : E_NOTIMPL;
}

HRESULT CAFxInst::ProcessPlanar(uint8_t* const* inPlanes, uint32_t inBytes,
                                uint8_t* const* outPlanes, int32_t* outBytes) {
    if (!inPlanes || !outPlanes || !outBytes) return E_POINTER;
    if (inBytes > INT32_MAX || *outBytes < 0) return E_INVALIDARG;
    const CAutoLock lock(m_lock);
    if (!m_initialised) return E_FAIL;
    if (!m_engine) return E_NOTIMPL;
    return Report(
        RunEngineOnPlanes(inPlanes, inBytes, outPlanes, static_cast<std::size_t>(*outBytes)),
        *outBytes);
}

BlockResult CAFxInst::RunEngine(ByteSpan in, WritableByteSpan out) {
    return NeedsBridge(m_inputFormat) ? m_bridge.Process(*m_engine, in, out)
                                      : m_engine->Process(in, out);
}

BlockResult CAFxInst::RunEngineOnPlanes(uint8_t* const* in, std::size_t inBytes,
                                        uint8_t* const* out, std::size_t roomBytes) {
    const AudioFormat& input = m_inputFormat;
    const AudioFormat output = m_engine->OutputFormat(input);
    if (!HasPlanes(in, input.nChannels) || !HasPlanes(out, output.nChannels))
        return BlockResult::Failure(E_POINTER);
    if (m_engine->IsPlanar()) return m_engine->ProcessPlanar(in, inBytes, out, roomBytes);
    if (!SuitsPlanarFrame(input)) return BlockResult::Failure(E_INVALIDARG);
    if (!SuitsPlanarFrame(output)) return BlockResult::Failure(E_FAIL);

    // A trailing partial frame is passed on, as silence, for the engine to refuse or ignore.
    const std::size_t frames = inBytes / input.nBlockAlign;
    const WritableByteSpan interleavedInput = Scratch(m_interleavedInput, inBytes);
    std::ranges::fill(interleavedInput.subspan(frames * input.nBlockAlign),
                      SilenceByte(SampleTypeOf(input)));
    const WritableByteSpan interleavedOutput = Scratch(m_interleavedOutput, roomBytes);
    InterleavePlanes({in, input.nChannels}, input.wBitsPerSample / 8, frames,
                     interleavedInput.data());

    BlockResult block = RunEngine(interleavedInput, interleavedOutput);
    if (Failed(block.result)) return block;
    DeinterleavePlanes(interleavedOutput.data(), output.wBitsPerSample / 8,
                       block.bytes / output.nBlockAlign, {out, output.nChannels});
    block.result = S_OK;  // other success codes do not pass the planar frame
    return block;
}

}  // namespace sonavex
