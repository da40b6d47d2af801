/*
 * Tests the built library from outside, through its COM-style interfaces and its exported symbols.
 * The Manager cases share the library that TheLibrary() returns and check listing and creation by
 * id. The Server cases load a copy of the file, so that references held elsewhere in the test
 * process cannot disturb their unload checks.
 */
#include <dlfcn.h>
#include <gmock/gmock.h>

#include <sstream>

#include "tests/support/hosting.h"

namespace sonavex::test {
namespace {

using testing::ElementsAre;

TEST(Manager, ListsTheCategories) {
    IKvSonavex& manager = TheLibrary().Manager();
    std::vector<uint32_t> ids(kMaxListedIds);
    uint32_t count = 0;
    ASSERT_EQ(manager.GetCategories(ids.data(), &count), S_OK);
    // The matcher covers the whole vector and not just count entries, so the buffer must hold
    // exactly five ids.
    EXPECT_THAT(ids, ElementsAre(0, 1, 2, 3, 4));

    std::vector<std::vector<uint32_t>> lists;
    // The first unknown category ends the loop, and that failing call must also set count to 0.
    for (uint32_t category = 0; manager.GetEffectsInCategory(category, ids.data(), &count) == S_OK;
         ++category) {
        lists.emplace_back(ids.begin(), ids.begin() + count);
    }
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(lists,
              (decltype(lists){{7, 10, 13, 14, 15}, {6, 0}, {1}, {2, 8, 9}, {5, 3, 4, 11, 12}}));
}

TEST(Manager, CreatesEveryAssignedIdAndNoOther) {
    for (DSP_ID id = 0; id <= 53; ++id) {
        EXPECT_TRUE(id == 44 || TheLibrary().CreateEffect(id)->GetEffectId() == id);
    }
    for (const DSP_ID id : {44u, 54u, 0xFFFFFFFFu}) {
        // A non-null dummy, never dereferenced, which shows that a failed call clears the pointer.
        auto* effect = reinterpret_cast<IEffectInstance*>(8);
        EXPECT_EQ(TheLibrary().Manager().CreateEffect(id, &effect), E_INVALIDARG);
        EXPECT_EQ(effect, nullptr);
    }
}

class Server : public testing::Test {
protected:
    Server() { std::filesystem::copy_file(host::DefaultLibraryFile(), m_file); }

    template <typename Interface>
    static Interface* As(void* object) {
        // The cast does not adjust the pointer, so Interface must be the one the object was
        // requested as.
        return static_cast<Interface*>(object);
    }

    ScratchFolder m_folder;
    // Initialised from m_folder, so it must stay declared after it.
    std::filesystem::path m_file = m_folder / "module.so";
};

/// An aggregating object that only counts.
struct Outer final : IUnknown {
    HRESULT QueryInterface(const GUID&, void**) override { return E_NOTIMPL; }
    uint32_t AddRef() override { return ++references; }
    uint32_t Release() override { return --references; }
    uint32_t references = 0;
};

TEST_F(Server, AggregatesAndCountsObjectsAndLocksButNotEffects) {
    void* module = dlopen(m_file.c_str(), RTLD_NOW);
    const auto getClassObject =
        reinterpret_cast<DllGetClassObjectFn>(dlsym(module, "DllGetClassObject"));
    const auto canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(module, "DllCanUnloadNow"));
    void *factory = nullptr, *inner = nullptr, *manager = nullptr;
    EXPECT_EQ(getClassObject(CLSID_KvSonavex, IKvSonavex::kIid, &factory), E_NOINTERFACE);
    EXPECT_EQ(getClassObject(GUID{}, IClassFactory::kIid, &factory), CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(getClassObject(CLSID_KvSonavex, IClassFactory::kIid, &factory), S_OK);

    Outer outer;
    // An aggregated object may be requested only as IUnknown, because the outer object needs the
    // inner's own, non-delegating one.
    EXPECT_EQ(As<IClassFactory>(factory)->CreateInstance(&outer, IKvSonavex::kIid, &inner),
              E_NOINTERFACE);
    ASSERT_EQ(As<IClassFactory>(factory)->CreateInstance(&outer, IUnknown::kIid, &inner), S_OK);
    ASSERT_EQ(As<IUnknown>(inner)->QueryInterface(IKvSonavex::kIid, &manager), S_OK);
    // The manager interface delegates its counting, so its reference lands on the outer object.
    EXPECT_EQ(outer.references, 1u);
    IEffectInstance* effect = nullptr;
    As<IKvSonavex>(manager)->CreateEffect(DSP_ID_VOLUME_BOOST, &effect);
    EXPECT_EQ(As<IUnknown>(inner)->Release(), 0u);

    // With the factory released, the lock alone must keep the module in use. After unlocking, the
    // newly fetched factory does so until its own release.
    As<IClassFactory>(factory)->LockServer(true);
    As<IClassFactory>(factory)->Release();
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    getClassObject(CLSID_KvSonavex, IClassFactory::kIid, &factory);
    As<IClassFactory>(factory)->LockServer(false);
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    As<IClassFactory>(factory)->Release();
    EXPECT_EQ(canUnloadNow(), S_OK);

    // The live effect did not hold the module, so it must be deleted before dlclose takes its code
    // away.
    delete effect;
    dlclose(module);
    EXPECT_FALSE(IsLoaded(m_file));
}

TEST_F(Server, ExportsOnlyItsEntryPointsAndItsTwoClasses) {
    std::istringstream symbols(
        RunCommand("nm -DC --defined-only --format=just-symbols " + m_file.string()).output);
    std::vector<std::string> others;
    for (std::string symbol; std::getline(symbols, symbol);) {
        // Lets through the members of the two classes and their compiler-made data such as "vtable
        // for ...". What remains is compared in the name order in which nm prints.
        if (!testing::Value(
                symbol, testing::MatchesRegex("([a-z ]+ for )?sonavex::KvAu(NR|Norm)API(::.*)?")))
            others.push_back(symbol);
    }
    EXPECT_THAT(others, ElementsAre("DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                    "DllUnregisterServer"));
}

}  // namespace
}  // namespace sonavex::test
