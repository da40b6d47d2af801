/*
 * Alters a host's calls on their way to an effect. Both processing entry points build one Call, so
 * a subclass overrides Process once for either layout, then hands the changed Call to the base
 * version, which forwards it. Other subclasses override SetInputType or GetBufferInfo instead. The
 * format must be set before processing, because the planar path takes its number of planes from
 * it.
 */
#include "tests/conformance/awkward_hosts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "driver/catalogue.h"
#include "driver/param_text.h"
#include "tests/support/meters.h"

namespace sonavex::test {

HRESULT Intermediary::ProcessData(const uint8_t* in, int32_t inBytes, uint8_t* out,
                                  int32_t* outBytes) {
    return Process(
        {false, {const_cast<uint8_t*>(in)}, {out}, static_cast<std::size_t>(inBytes), outBytes});
}

HRESULT Intermediary::ProcessPlanar(uint8_t* const* in, uint32_t inBytes, uint8_t* const* out,
                                    int32_t* outBytes) {
    // Both arrays must hold nChannels pointers; inBytes remains the total over all planes.
    return Process(
        {true, {in, in + m_format.nChannels}, {out, out + m_format.nChannels}, inBytes, outBytes});
}

HRESULT Intermediary::Process(Call call) {
    if (call.isPlanar)
        return m_effect->ProcessPlanar(call.in.data(), static_cast<uint32_t>(call.inBytes),
                                       call.out.data(), call.outBytes);
    return m_effect->ProcessData(call.in[0], static_cast<int32_t>(call.inBytes), call.out[0],
                                 call.outBytes);
}

HRESULT UnevenBlocks::GetBufferInfo(BufferInfo* info) {
    const HRESULT result = m_effect->GetBufferInfo(info);
    const uint32_t unit = std::max<uint32_t>(info->inAlign, m_format.nBlockAlign);
    const uint32_t usual = info->inBytes > 0 ? info->inBytes : 4096 * unit;
    info->outBytes = std::max(info->outBytes, usual);
    // With 4096 usual bytes and a unit of 8, this gives 8 to 4096 bytes in steps of 8, drawn anew
    // at each query. The generator keeps its default seed, so a run can be repeated.
    info->inBytes = unit * (1 + m_random() % std::max(usual / unit, 1u));
    return result;
}

HRESULT TooLittleRoom::Process(Call call) {
    ++m_calls;
    // Calls with a null input count as well, though they pass through unchanged.
    if (!call.in[0] || (m_calls != 1 && m_calls != 3)) return Intermediary::Process(call);

    constexpr uint8_t kGuard = 0xA5;
    const int32_t fullRoom = *call.outBytes;
    const int32_t room = 3 * m_format.nBlockAlign;
    const auto guardOf = [&](uint8_t* plane) {
        // Both rooms are totals over the planes. For stereo floats the small one is 24 bytes, so
        // in planar layout each guard starts at byte 12.
        return std::span(plane, fullRoom / call.out.size()).subspan(room / call.out.size());
    };
    for (uint8_t* plane : call.out) std::ranges::fill(guardOf(plane), kGuard);
    *call.outBytes = room;
    const HRESULT result = Intermediary::Process(call);
    for (uint8_t* plane : call.out)
        EXPECT_EQ(std::ranges::count(guardOf(plane), kGuard), std::ssize(guardOf(plane)));
    // The guards are checked before this, so they must survive a refusal too. Only E_INVALIDARG
    // leads to a second call, for which the byte count has to be restored.
    if (result != E_INVALIDARG) {
        EXPECT_LE(*call.outBytes, room);
        return result;
    }
    *call.outBytes = fullRoom;
    return Intermediary::Process(call);
}

HRESULT InPlace::Process(Call call) {
    for (std::size_t c = 0; c < call.in.size() && call.in[c]; ++c) {
        std::memcpy(call.out[c], call.in[c], call.inBytes / call.in.size());
        call.in[c] = call.out[c];
    }
    return Intermediary::Process(call);
}

HRESULT KeepsBadSamplesAsTheyWere::Process(Call call) {
    const std::size_t planeBytes = call.inBytes / call.in.size();
    std::vector<Signal> before;
    for (const uint8_t* plane : call.in) {
        Signal& samples = before.emplace_back(plane ? planeBytes / sizeof(float) : 0);
        // A null plane has a count of 0, so nothing is read through it.
        std::copy_n(plane, samples.size() * sizeof(float),
                    reinterpret_cast<uint8_t*>(samples.data()));
    }
    const HRESULT result = Intermediary::Process(call);
    for (std::size_t c = 0; c < call.in.size(); ++c) {
        if (call.in[c] != call.out[c] && !AllFinite(before[c])) {
            // Compares bytes, because a NaN is not equal even to itself.
            EXPECT_EQ(std::memcmp(call.in[c], before[c].data(), before[c].size() * sizeof(float)),
                      0)
                << "channel " << c;
        }
    }
    return result;
}

HRESULT SecondFormat::SetInputType(const AudioFormat* format) {
    const AudioFormat first = FloatFormat(44100, 1);
    // The base SetInputType is what fills m_format, so this detour runs only before the first real
    // format. It calls m_effect directly to leave m_format empty.
    if (m_format.nChannels == 0 && Succeeded(m_effect->SetInputType(&first))) {
        Signal in = WhiteNoise(0.1, 4410), out(8 * in.size());
        uint8_t* const inPlane = reinterpret_cast<uint8_t*>(in.data());
        uint8_t* const outPlane = reinterpret_cast<uint8_t*>(out.data());
        auto outBytes = static_cast<int32_t>(sizeof(float) * out.size());
        m_effect->ProcessPlanar(&inPlane, sizeof(float) * in.size(), &outPlane, &outBytes);
    }
    return Intermediary::SetInputType(format);
}

HRESULT TriesAFormatWithoutChannels::SetInputType(const AudioFormat* format) {
    const HRESULT result = Intermediary::SetInputType(format);
    if (Failed(result)) return result;
    AudioFormat none = *format;
    none.nChannels = 0;
    EXPECT_TRUE(Failed(m_effect->SetInputType(&none)));
    BufferInfo info{};
    // A failing GetBufferInfo is taken as the sign that the effect dropped its format. The one
    // without channels never reached m_format, which still describes the real stream.
    return Succeeded(m_effect->GetBufferInfo(&info)) ? result : m_effect->SetInputType(format);
}

HRESULT LeavesOutTheBlockAlign::SetInputType(const AudioFormat* format) {
    AudioFormat without = *format;
    without.nBlockAlign = 0;
    // The base stores whatever it is offered: after a success m_format keeps the align of 0, after
    // a refusal the second call overwrites it.
    if (Succeeded(Intermediary::SetInputType(&without))) return S_OK;
    return Intermediary::SetInputType(format);
}

HRESULT RestlessSettings::Process(Call call) {
    const HRESULT result = Intermediary::Process(call);
    const auto names = host::Split(host::FindEffect(std::to_string(GetEffectId())).parameters);
    if (names.empty() || call.inBytes == 0) return result;
    const uint32_t index = m_random() % names.size();
    const ParamInfo info = host::InfoOf(*m_effect, index);
    // The position in the list of names doubles as the parameter index. If the one drawn has no
    // range or its name starts with a dot, nothing changes after this block.
    if (const auto range = host::RangeOf(info); range && !names[index].starts_with('.')) {
        const ParamSlot value = host::FromNumber(
            info, std::uniform_real_distribution(range->min, range->max)(m_random));
        m_effect->SetParam(index, &value);
    }
    return result;
}

}  // namespace sonavex::test
