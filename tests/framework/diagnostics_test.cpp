/*
 * Captures what the debug functions print and compares it with exact texts. A fixture puts a sink
 * in place for the length of each test, and reading the captured text empties it, so an
 * expectation sees what was printed since the last reading. The processor probe is checked against
 * the compiler's builtins and then under a registered mask.
 */
#include "framework/diagnostics.h"

#include <gtest/gtest.h>

#include "framework/cpu_detect.h"
#include "platform/system/debug_output.h"
#include "platform/system/registration_store.h"
#include "tests/support/system.h"

namespace sonavex::test {
namespace {

class Diagnostics : public testing::Test {
protected:
    Diagnostics() {
        SetDebugSink([](std::string_view text) { s_heard += text; });
    }
    ~Diagnostics() override { SetDebugSink(nullptr); }

    static std::string Heard() { return std::exchange(s_heard, {}); }

    // Static because the sink lambda captures nothing and so has no object to write to.
    static inline std::string s_heard;
};

TEST_F(Diagnostics, LongTextsAreCut) {
    // The number is padded to 1999 spaces and a 1; the cut at 1023 characters removes the digit.
    DebugPrintA("%2000d", 1);
    EXPECT_EQ(Heard(), std::string(1023, ' '));
    DebugPrintW(L"%ls", std::wstring(2000, L'x').c_str());
    EXPECT_EQ(Heard(), std::string(1023, 'x'));
    // A trace line is cut at 255 characters, but its line break is still added after them.
    CTraceLine::Trace("%300d", 1);
    EXPECT_EQ(Heard(), std::string(255, ' ') + '\n');
}

TEST_F(Diagnostics, ATraceLineCarriesItsTagAndMessage) {
    CTraceLine line;
    line.BeginAt("failed", "file.cpp", 12);
    line.PrintToDebugger(L"%d times", 3);
    EXPECT_EQ(Heard(), "file.cpp(12)\n[Sonavex] failed 3 times\n");
}

TEST_F(Diagnostics, TheProbeAgreesWithTheCompilerUntilAMaskIsRegistered) {
    const ScratchConfiguration configuration;
    EXPECT_EQ(CCpuDetect::HasFeature(8),
              __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2"));
    EXPECT_EQ(CCpuDetect::IsGenuineIntel(), __builtin_cpu_is("intel") != 0);
    EXPECT_EQ(Heard(), "");

    RegistrationStore store;
    // The mask is taken up although the features were already probed above. As 0x7 & 8 is 0, the
    // feature is refused even on a processor that has it.
    store.Set("HKEY_LOCAL_MACHINE\\Software\\Kavrelo\\CpuDetect\\framework_tests", "InstructionSet",
              "0x7");
    store.Save();
    EXPECT_FALSE(CCpuDetect::HasFeature(8));
    EXPECT_EQ(Heard(), "CPUDetect : The highest instruction is SSE2.\n");
    EXPECT_STREQ(CCpuDetect::IntelGenerationOf(0x506E3), L"SKL");
}

}  // namespace
}  // namespace sonavex::test
