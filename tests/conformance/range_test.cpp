// What becomes of a value beyond the advertised range of a parameter that scales, pans, mixes or
// feeds back the signal: it is refused or held to the range, or, where the manual says so, taken.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/param_text.h"
#include "tests/conformance/awkward_hosts.h"
#include "tests/conformance/subjects.h"
#include "tests/support/meters.h"

namespace sonavex::test {
namespace {

// Selects the check that the test applies to the value read back. Two rules hold whichever is
// chosen: a refusal leaves the old value in force, and NaN changes nothing.
enum class Beyond {
    kRefusedOrHeld,  ///< The value in force stays, or one within the range is taken.
    kStoredButHeld,  ///< Read back as set (or at the end), while the sound stays as at the end.
    kTaken,          ///< As the manual says: read back as set, and applied.
};

// One row of the table and one test case. Both names are looked up when the case runs, so a
// misspelt parameter shows up there as a failure and not when the table is built.
struct Level {
    const char* effect;
    const char* parameter;
    Beyond beyond = Beyond::kRefusedOrHeld;
};

// clang-format off
const Level kLevels[] = {
    {"fade", "start"}, {"fade", "end"},
    {"pan-ramp", "start"}, {"pan-ramp", "end"},
    {"gain-ramp", "start"}, {"gain-ramp", "end"},
    {"chorus", "voice-level"}, {"chorus", "dry"}, {"chorus", "wet"},
    {"phaser", "mix"}, {"phaser", "feedback"},
    {"flanger", "feedback"}, {"flanger", "mix"},
    {"equaliser", "31hz"}, {"equaliser", "1khz"}, {"equaliser", "16khz"},
    {"room-reverb", "size"}, {"room-reverb", "decay"}, {"room-reverb", "amount"},
    {"room-reverb", "wet"},
    {"eq-echo", "63hz"}, {"eq-echo", "8khz"}, {"eq-echo", "decay"},
    {"volume-leveler", "amount", Beyond::kTaken},
    {"leveler", "target"}, {"leveler", "range"},
    {"noise-reduction", "strength", Beyond::kStoredButHeld},
    {"de-hiss", "reduction", Beyond::kTaken},
    {"de-noise", "strength"}, {"de-noise", "floor"},
    {"de-plosive", "strength"},
    {"de-wind", "strength"}, {"de-wind", "residual-level"},
    {"music-balance", "vocals", Beyond::kStoredButHeld},
    {"music-balance", "accompaniment", Beyond::kStoredButHeld},
    {"de-reverb", "strength"}, {"de-reverb", "residual-level"},
    {"denoise-general", "strength"}, {"denoise-general", "residual-level"},
    {"spectral-recovery", "restored-level"},
    {"volume-boost", "boost", Beyond::kTaken},
    {"delay", "dry", Beyond::kStoredButHeld}, {"delay", "delayed", Beyond::kStoredButHeld},
    {"delay", "feedback", Beyond::kStoredButHeld},
    {"compressor", "output-gain"},
    {"stereo-expander", "width"}, {"stereo-expander", "pan"},
    {"ambience-match", "gain"},
    {"reverb", "reverberance"}, {"reverb", "wet"}, {"reverb", "dry"},
    {"eq-match", "strength"},
};
// clang-format on

std::string Name(const testing::TestParamInfo<Level>& info) {
    // GoogleTest takes only letters, digits and underscores in a case name, so "pan-ramp" with
    // "start" becomes "pan_ramp_start". Names must also be unique, hence a pair may stand in the
    // table only once.
    std::string name = std::string(info.param.effect) + "_" + info.param.parameter;
    std::ranges::replace(name, '-', '_');
    return name;
}

// The position of a name in the entry's list serves as the parameter's index in the effect, so
// that list must keep the effect's own order. An unknown name throws, since one past the end would
// otherwise pass for an index.
uint32_t IndexOf(const host::EffectEntry& entry, std::string_view parameter) {
    const std::vector<std::string_view> names = host::Split(entry.parameters);
    const auto found = std::ranges::find(names, parameter);
    if (found == names.end()) throw std::invalid_argument("no such parameter");
    return static_cast<uint32_t>(found - names.begin());
}

// Casts the number to the parameter's own type and copies its bytes to the start of a zeroed slot.
// The value must fit an integer type once its fraction is dropped, because converting a double
// beyond that is undefined; this is why unsigned parameters get no trial below zero.
ParamSlot SlotOf(ParamValueType type, double value) {
    ParamSlot slot{};
    const auto put = [&slot](auto number) { std::memcpy(&slot, &number, sizeof number); };
    switch (type) {
        case ParamValueType::kFloat: put(static_cast<float>(value)); break;
        case ParamValueType::kInt32: put(static_cast<int32_t>(value)); break;
        case ParamValueType::kUint32: put(static_cast<uint32_t>(value)); break;
        default: throw std::invalid_argument("not a level");
    }
    return slot;
}

/// A value beyond the range and the end that it lies beyond.
struct Trial {
    ParamSlot value;
    std::optional<double> end;  ///< None for NaN, which no end is near.
};

// Builds values outside the range, each paired with the end it passed. A float range of -12 to 12
// has a span of 24 and so gives 36 and -36, then 1e30, -1e30 and NaN.
std::vector<Trial> TrialsFor(const ParamInfo& info) {
    const ParamValueType type = info.valueType;
    const double low = host::ToNumber(info, info.min), high = host::ToNumber(info, info.max);
    // At least 1, so that the first trial is clearly outside even a narrow range, or one whose
    // ends coincide: 0 to 0.25 gives 1.25. With whole numbers, a smaller step could be cut off by
    // the cast and land on the end itself.
    const double span = std::max(1.0, high - low);
    std::vector<Trial> trials = {{SlotOf(type, high + span), high}};
    switch (type) {
        case ParamValueType::kFloat:
            trials.push_back({SlotOf(type, low - span), low});
            trials.push_back({SlotOf(type, 1e30), high});
            trials.push_back({SlotOf(type, -1e30), low});
            trials.push_back({SlotOf(type, NAN), std::nullopt});
            break;
        case ParamValueType::kInt32:
            trials.push_back({SlotOf(type, low - span), low});
            trials.push_back({SlotOf(type, INT32_MAX), high});
            trials.push_back({SlotOf(type, INT32_MIN), low});
            break;
        default:  // below 0 an unsigned value is very large
            // Both are also negative when their bits are read as signed: -1 and -2147483648. An
            // effect that compares them with its upper end as signed numbers would let them
            // through.
            trials.push_back({SlotOf(type, UINT32_MAX), high});
            trials.push_back({SlotOf(type, 0x80000000u), high});
            break;
    }
    return trials;
}

/// Sets one value before the first block of every pass, after the recipe's own settings.
class SetsBeforeProcessing final : public Intermediary {
public:
    SetsBeforeProcessing(std::unique_ptr<IEffectInstance> effect, uint32_t index, ParamSlot value)
        : Intermediary(std::move(effect)), m_index(index), m_value(value) {}

    // Arms the setting again, so that it is repeated in front of the next block. Reset does the
    // same, which covers recipes that run over the input more than once.
    HRESULT SetInputType(const AudioFormat* format) override {
        m_pending = true;
        return Intermediary::SetInputType(format);
    }
    HRESULT Reset() override {
        m_pending = true;
        return Intermediary::Reset();
    }

private:
    // Waiting for the first block puts this value after whatever the recipe set in between. The
    // answer is ignored: where the effect refuses the value, the recipe's own stays in force and
    // is what gets measured.
    HRESULT Process(Call call) override {
        if (m_pending) m_effect->SetParam(m_index, &m_value);
        m_pending = false;
        return Intermediary::Process(call);
    }

    uint32_t m_index;
    ParamSlot m_value;
    bool m_pending = false;
};

class EveryLevel : public testing::TestWithParam<Level> {};

/// The level of what the effect gives with the value set as a host would set it, in dB.
double LevelWith(const host::EffectEntry& entry, uint32_t index, const ParamSlot& value,
                 const Sound& input) {
    // Runs the effect's whole recipe on a wrapped instance and measures both channels as one
    // signal, so the output needs at least two channels. The test's stereo input is there for
    // this.
    host::Clip source = ToClip(input), output;
    std::ostringstream report;
    host::Run(
        std::make_unique<SetsBeforeProcessing>(TheLibrary().CreateEffect(entry.id), index, value),
        entry, {}, source, output, report);
    const Sound sound = ToSound(output);
    return RmsDb(Concatenate(sound[0], sound[1]));
}

TEST_P(EveryLevel, IsRefusedOrHeldBeyondItsRange) {
    const Level& level = GetParam();
    const host::EffectEntry& entry = host::FindEffect(level.effect);
    const uint32_t index = IndexOf(entry, level.parameter);
    const Sound input = Programme(0.6, kRate, 2);
    auto probe = Open(entry.id, FloatFormat(kRate, 2));
    const ParamInfo info = host::InfoOf(probe.Effect(), index);
    const double low = host::ToNumber(info, info.min), high = host::ToNumber(info, info.max);

    for (const Trial& trial : TrialsFor(info)) {
        // A new instance for each trial, so that a value taken in one trial is not the value in
        // force at the start of the next.
        auto effect = Open(entry.id, FloatFormat(kRate, 2));
        const auto before = effect.Get<ParamSlot>(index);
        const HRESULT answer = effect.Effect().SetParam(index, &trial.value);
        // Read out of the slot, after the cast to the parameter's type, and not from the number
        // the trial began with. 1e30 is not exact as a float, and the comparison with what is read
        // back is exact.
        const double set = host::ToNumber(info, trial.value);
        const double after = host::ToNumber(info, effect.Get<ParamSlot>(index));
        SCOPED_TRACE(testing::Message() << "set " << set << ", answered " << std::hex << answer
                                        << std::dec << ", read back " << after);
        EXPECT_TRUE(answer == S_OK || answer == E_INVALIDARG);
        const bool kept = after == host::ToNumber(info, before);
        if (!trial.end) {
            // NaN equals nothing, itself included, so a stored NaN could not pass as the kept
            // value. Leaving the loop body here also means that the code below may rely on an end
            // being present.
            EXPECT_TRUE(kept);
            continue;
        }
        // An effect that answers that the argument is invalid must not have changed the value all
        // the same. Holding a value to the range therefore has to be answered with success.
        EXPECT_TRUE(answer != E_INVALIDARG || kept);
        const bool held = after >= low && after <= high;
        const bool asSet = after == set;
        switch (level.beyond) {
            case Beyond::kRefusedOrHeld: EXPECT_TRUE(kept || held); break;
            case Beyond::kStoredButHeld: EXPECT_TRUE(kept || held || asSet); break;
            case Beyond::kTaken: EXPECT_EQ(answer, S_OK); break;
        }
        // Only a value stored outside the range needs listening to; one that was held is already
        // covered by the check above. The comparison is with a second run set exactly to the end
        // that was passed.
        if (level.beyond == Beyond::kStoredButHeld && !held) {
            const ParamSlot end = SlotOf(info.valueType, *trial.end);
            // One-sided: the sound may be quieter than at the end but not more than 0.5 dB louder.
            // If the end gives -20 dB, the stored value may give up to -19.5 dB.
            EXPECT_LE(LevelWith(entry, index, trial.value, input),
                      LevelWith(entry, index, end, input) + 0.5);
        }
    }
}

// With the prefix left empty, a case is called
// EveryLevel.IsRefusedOrHeldBeyondItsRange/fade_start, which is the form to use in a test filter.
INSTANTIATE_TEST_SUITE_P(, EveryLevel, testing::ValuesIn(kLevels), Name);

}  // namespace
}  // namespace sonavex::test
