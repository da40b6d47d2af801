/*
 * Has an effect make a genuine record, overwrites words in a copy of it as a script says, and runs
 * the effect again with that copy. The stored record stays unchanged, so one object serves many
 * scripts. A host::Error counts as a refusal, while other exceptions pass through.
 */
#include "tests/support/record_damage.h"

#include <algorithm>

#include "tests/support/call_sequence.h"
#include "tests/support/hosting.h"

namespace sonavex::test {
namespace {

constexpr uint32_t kRecordRate = 16000;

/// Small counts, the ends of both integer ranges, and the bits of -1, infinity, NaN and 1e38.
constexpr uint32_t kTellingWords[] = {0,          1,          2,          8,          9,
                                      2049,       44100,      0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                                      0xBF800000, 0x7F800000, 0x7FC00000, 0x7E967699};

Sound Material(double seconds) {
    const Sound music = Music(Seconds(seconds, kRecordRate), kRecordRate);
    const Signal noise = WhiteNoise(0.003, music.Frames());
    return Stereo(Mix(music[0], noise), Mix(music[1], noise), kRecordRate);
}

void Damage(std::vector<uint8_t>& record, Choices& choices) {
    // Headers are where a wrong word does most.
    const std::size_t place = choices.Below(2) == 0 ? choices.Below(32) : choices.Any<uint32_t>();
    // Picks a whole word inside the record: of 10 bytes, 2 words count, so place 5 becomes offset
    // 4. The record must hold at least 4 bytes, which the constructor checks and the cut below
    // preserves.
    const std::size_t offset = place % (record.size() / 4) * 4;
    const uint32_t word =
        choices.Below(2) == 0 ? choices.OneOf(kTellingWords) : choices.Any<uint32_t>();
    // Compares with 1 because a used-up script answers 0, which would otherwise cut the record.
    if (choices.Below(16) == 1) {
        record.resize(offset + 4);
        // Asks for the spare capacity to be released, so that a read past the new end can leave
        // the allocation and be seen.
        record.shrink_to_fit();
    }
    std::memcpy(&record[offset], &word, sizeof(word));
}

}  // namespace

StoredRecord::StoredRecord(std::string effect)
    : m_effect(std::move(effect)), m_clip(Material(0.4)) {
    // Only a longer song has repetitions and beats to store.
    const bool analysesSongs = m_effect == "remix" || m_effect == "beats";
    m_record = RunRecipe(m_effect, Material(analysesSongs ? 34.0 : 3.0), {}).record;
    if (m_record.size() < 4) throw host::Error(m_effect + " stores no record");
}

bool StoredRecord::LoadDamaged(std::span<const uint8_t> script) const {
    host::Request request{.record = m_record};
    // Each round uses up at least one byte of the script, so the loop ends; an empty script loads
    // the record undamaged.
    for (Choices choices(script); !choices.Empty();) Damage(request.record, choices);
    try {
        RunRecipe(m_effect, m_clip, request);
        return true;
    } catch (const host::Error&) {
        return false;
    }
}

}  // namespace sonavex::test
