/*
 * Pins down what the rest of the code expects from the platform layer: text conversion, the
 * registration store, module lookup, COM initialisation, events and random numbers. The cases are
 * independent, but the module case changes process-wide state, so it puts the directories back
 * before it ends.
 */
#include "tests/support/system.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/com/runtime.h"
#include "platform/system/module.h"
#include "platform/system/random.h"
#include "platform/system/registration_store.h"
#include "platform/system/sync.h"
#include "platform/system/text.h"
#include "platform/system/thread.h"

namespace sonavex::test {
namespace {

TEST(Text, ConvertsWhateverTheLocaleAndKeepsBrokenFileNames) {
    EXPECT_EQ(WideToUtf8(L"a\u00e9\u20ac\U0001F3B5"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5");
    EXPECT_EQ(Utf8ToWide("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5"), L"a\u00e9\u20ac\U0001F3B5");
    // None of these is valid UTF-8, yet the round trip must return the same bytes, or a file with
    // such a name could no longer be opened.
    for (const std::string broken : {"caf\xE9", "\xC0\xAF", "\xED\xB2\x80", "\xF0\x9F"}) {
        EXPECT_EQ(WideToUtf8(Utf8ToWide(broken)), broken);
    }
}

TEST(RegistrationStore, KeepsAwkwardValuesAndDeletesWholeSubtreesOnly) {
    const ScratchConfiguration configuration;
    RegistrationStore store;
    store.Set("A\\B", "", "quote \" percent % and\nnewline");
    store.Set("A\\B\\C", "Name", "1");
    // A\BC begins with the text A\B but is a sibling, so a deletion by bare prefix would wrongly
    // take it.
    store.Set("A\\BC", "Name", "2");
    ASSERT_EQ(store.Save(), S_OK);

    store = RegistrationStore::Load();
    EXPECT_EQ(store.Get("a\\b", ""), "quote \" percent % and\nnewline");
    EXPECT_TRUE(store.DeleteTree("A\\B"));
    EXPECT_FALSE(store.Get("A\\B\\C", "Name"));
    EXPECT_EQ(store.Get("A\\BC", "name"), "2");
    EXPECT_EQ(CountEntries(configuration / "sonavex"), 1u);
}

TEST(Modules, ABareNameIsFoundInTheDllDirectoryButNeverInTheWorkingDirectory) {
    const auto previous = std::filesystem::current_path();
    // The working directory is the folder that holds the module, so the failed load proves it is
    // not searched.
    std::filesystem::current_path(BuildFolder() / "lib");
    EXPECT_FALSE(LoadedModule::Load(L"libKvSonavex.so"));
    SetDllDirectory((BuildFolder() / "lib").wstring());
    EXPECT_TRUE(LoadedModule::Load(L"libKvSonavex.so"));
    SetDllDirectory({});
    std::filesystem::current_path(previous);
}

TEST(Com, InitialisationIsBalancedPerThread) {
    EXPECT_EQ(CoInitialize(), S_OK);
    EXPECT_EQ(CoInitialize(), S_FALSE);
    TryStartThread([] {
        CoUninitialize();
        EXPECT_EQ(CoInitialize(), S_OK);
    }).join();
    // Two calls pay back the S_OK and the S_FALSE above; the other thread's stray call must not
    // have counted here.
    CoUninitialize();
    CoUninitialize();
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance({}, nullptr, kInprocServerContext, IUnknown::kIid, &object),
              CO_E_NOTINITIALIZED);
}

TEST(AutoResetEvent, DoesNotCount) {
    AutoResetEvent event;
    event.Signal();
    event.Signal();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(1));
}

TEST(Random15, CoversItsRangeEvenly) {
    Random15 random;
    std::vector<int> counts(8);
    // Dividing by 4096 sorts 0 to 32767 into eight bins of about 10000; at() throws for anything
    // larger.
    for (int i = 0; i < 80000; ++i) ++counts.at(random.Next() / 4096);
    for (const int count : counts) EXPECT_NEAR(count, 10000, 400);
}

}  // namespace
}  // namespace sonavex::test
