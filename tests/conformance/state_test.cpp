// What every effect promises about wrong calls, missing companions and the host's process.

#include <malloc.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>

#include "tests/conformance/subjects.h"
#include "tests/support/call_sequence.h"
#include "tests/support/record_damage.h"

namespace sonavex::test {
namespace {

// Compared as text with what each subject says it needs, so the spelling must agree in both
// places, capitals included.
const std::vector<std::string> kCompanions{"KvAudFx.ax",   "kvauts.ax",   "kvvb.ax",
                                           "KvAuNorm.dll", "leveler.dll", "KvSonavexEx.dll"};

// The same seed gives the same bytes on every platform, as the standard fixes the output of
// mt19937, so a failing seed can be run again. Each 32-bit number is cut to its low byte.
std::vector<uint8_t> RandomScript(uint32_t seed, std::size_t length) {
    std::mt19937 random(seed);
    std::vector<uint8_t> script(length);
    std::ranges::generate(script, random);
    return script;
}

void UseBriefly(const host::Library& library, const Subject& subject) {
    // Made once, on the first call, and copied for each run because the run takes its source as
    // something it may change. The warm-up of the hundred-cycle test creates it before the heap is
    // measured.
    static const host::Clip kInput = ToClip(Programme(0.1, 16000, 2));
    host::Clip input = kInput;
    host::DiscardingSink output;
    std::ostringstream report;
    host::Run(library, subject.Entry(), {.settings = subject.settings}, input, output, report);
}

TEST_P(EveryEffect, RefusesNullPointersAndDoesNotProcessWithoutAFormat) {
    const auto effect = TheLibrary().CreateEffect(GetParam().Entry().id);
    Signal left(1000), right(1000);
    uint8_t* const planes[] = {reinterpret_cast<uint8_t*>(left.data()),
                               reinterpret_cast<uint8_t*>(right.data())};
    int32_t bytes = 4000;
    EXPECT_TRUE(Failed(effect->ProcessPlanar(planes, 4000, planes, &bytes)));
    EXPECT_TRUE(Failed(effect->ProcessData(planes[0], 4000, planes[1], &bytes)));

    // With a valid format in force, the failures expected below can only come from the arguments
    // and not from a format that was never set.
    ASSERT_EQ(TryFormat(*effect, FloatFormat(16000, 2)), S_OK);
    for (const HRESULT result : {effect->SetInputType(nullptr), effect->GetInputType(nullptr),
                                 effect->GetBufferInfo(nullptr), effect->GetParamCount(nullptr),
                                 effect->GetParamInfo(0, nullptr), effect->GetParam(0, nullptr)}) {
        EXPECT_EQ(result, E_POINTER);
    }
    // Both sizes are multiples of 8, a whole number of stereo float frames, so they cannot be
    // refused for being misaligned. 0xFFFFFFF8 has the same 32 bits as -8 and is 4294967288 when
    // read as unsigned.
    EXPECT_TRUE(Failed(effect->ProcessData(planes[0], -8, planes[1], &bytes)));
    EXPECT_TRUE(Failed(effect->ProcessPlanar(planes, 0xFFFFFFF8, planes, &bytes)));
    // Whether these are refused is the effect's affair, but none may be followed.
    uint8_t* const missing[] = {nullptr, nullptr};
    // Results are dropped on purpose: these calls pass if the process lives through them.
    effect->SetParam(0, nullptr);
    effect->ProcessPlanar(nullptr, 4000, planes, &bytes);
    effect->ProcessPlanar(missing, 4000, missing, &bytes);
    effect->ProcessPlanar(planes, 4000, nullptr, nullptr);
    effect->ProcessData(nullptr, 4000, planes[1], &bytes);
    effect->ProcessData(planes[0], 4000, nullptr, nullptr);
}

TEST_P(EveryEffect, SurvivesAnyOperationInAnyState) {
    for (uint32_t seed = 0; seed < 6; ++seed) {
        // Gives every pair of seed and effect a script of its own as long as ids stay below 64:
        // seed 1 with id 3 is 67. Seed 0 keeps its random start, so calls made before any valid
        // format are likely to be covered too.
        std::vector<uint8_t> script = RandomScript(seed * 64 + GetParam().Entry().id, 300);
        if (seed > 0) std::fill_n(script.begin(), 5, 0);  // begins with a format that all take
        SCOPED_TRACE(seed);
        RunCallSequence(TheLibrary(), GetParam().Entry().id, script);
    }
}

class EveryRecord : public testing::TestWithParam<const char*> {};

TEST_P(EveryRecord, LoadsWholeAndDoesNoHarmWhenDamaged) {
    const StoredRecord record(GetParam());
    // The undamaged record must load, or the damaged loads after it would show nothing. Those may
    // succeed or fail, as some damage can leave a record loadable; they only have to do no harm.
    EXPECT_TRUE(record.LoadDamaged({}));
    for (uint32_t seed = 0; seed < 30; ++seed) record.LoadDamaged(RandomScript(seed, 12));
}

INSTANTIATE_TEST_SUITE_P(, EveryRecord, testing::ValuesIn(kEffectsWithRecords));

class EveryCompanion : public testing::TestWithParam<std::string> {};

TEST_P(EveryCompanion, WhenMissingFailsOnlyTheEffectsThatNeedIt) {
    std::vector<std::string> present = kCompanions;
    std::erase(present, GetParam());
    // Holds every companion but the one under test, so a failure can be put down to that one.
    const IsolatedLibrary library(present);
    for (const Subject& subject : Subjects()) {
        SCOPED_TRACE(subject.name);
        const bool isNeeded = std::ranges::count(subject.needs, GetParam()) > 0;
        try {
            UseBriefly(*library, subject);
            // Checks the subject's list from both sides: success means that the companion must not
            // be listed as needed, and failure that it must be.
            EXPECT_FALSE(isNeeded);
        } catch (const host::Error& error) {
            EXPECT_TRUE(isNeeded && std::string_view(error.what()).ends_with("(E_FAIL)"))
                << error.what();
            // An effect that failed for want of its companion must still survive arbitrary calls.
            // The id is the seed, so the calls are the same each time.
            RunCallSequence(*library, subject.Entry().id, RandomScript(subject.Entry().id, 100));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, EveryCompanion, testing::ValuesIn(kCompanions));

TEST(HostProcess, AHundredLoadUseUnloadCyclesLeaveNothingBehind) {
    const ScratchFolder folder;
    std::filesystem::copy(BuildFolder() / "lib", folder.Path());
    // Loads the copied library, uses a number of subjects starting at the given one, and lets the
    // library go at the end of the scope. The index wraps round, so the hundred cycles can go
    // through the subjects repeatedly.
    const auto cycle = [&](std::size_t first, std::size_t count) {
        const host::Library library(folder / "libKvSonavex.so");
        for (std::size_t i = first; i < first + count; ++i)
            UseBriefly(library, Subjects()[i % Subjects().size()]);
    };
    // Counts the bytes in use from malloc. As a double, the later difference can go below zero
    // when memory was freed, where an unsigned one would wrap to a huge number.
    const auto heapBytes = [] { return static_cast<double>(mallinfo2().uordblks); };

    cycle(0, Subjects().size());  // FFTW's planner belongs to the process, and keeps what it learns
    const std::size_t threads = CountEntries("/proc/self/task");
    const std::size_t descriptors = CountEntries("/proc/self/fd");
    const double heap = heapBytes();
    for (std::size_t i = 0; i < 100; ++i) cycle(i, 1);

    EXPECT_EQ(CountEntries("/proc/self/task"), threads);
    EXPECT_EQ(CountEntries("/proc/self/fd"), descriptors);
    // Over 100 cycles this allows about 500 bytes each, so losing 1 KB per cycle would fail with
    // some 100000 bytes.
    EXPECT_LT(heapBytes() - heap, 50000);  // LeakSanitizer looks closer
    for (const auto& module : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_FALSE(IsLoaded(module.path())) << module;
}

TEST(HostProcess, KeepsItsFloatingPointModeRandomSequenceAndWorkingDirectory) {
    // Leaves out the low six bits of MXCSR, the exception flags that ordinary arithmetic sets;
    // what remains are the modes and masks that belong to the host.
    constexpr unsigned kControlBits = 0xFFC0;
    // Rounding down, with flushing of subnormals off, differs from the usual default. An effect
    // that puts back the default instead of what it found, or leaves flushing on, is therefore
    // noticed.
    constexpr unsigned kHostsMode = _MM_MASK_MASK | _MM_ROUND_DOWN;
    const host::Library& library = TheLibrary();
    const auto directory = std::filesystem::current_path();
    const unsigned original = _mm_getcsr();
    std::srand(7);
    const int expected = std::rand();
    for (const Subject& subject : Subjects()) {
        std::srand(7);
        _mm_setcsr(kHostsMode);
        UseBriefly(library, subject);
        const unsigned mode = _mm_getcsr() & kControlBits;
        // Put back before anything is checked, so that the test framework does not run with the
        // unusual rounding.
        _mm_setcsr(original);
        EXPECT_EQ(mode, kHostsMode) << subject;
        // The sequence was restarted with the same seed before the effect ran, so one call to rand
        // inside the library would move it on and give another number here.
        EXPECT_EQ(std::rand(), expected) << subject;
    }
    EXPECT_EQ(std::filesystem::current_path(), directory);
}

}  // namespace
}  // namespace sonavex::test
