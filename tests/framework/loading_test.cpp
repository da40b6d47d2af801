/*
 * Loads a copy of the library as a COM server and follows how long it stays in memory, what each
 * failed creation answers and where classes and companion modules are found. The fixture makes the
 * copy in a scratch folder, so asking whether that path is loaded says nothing about the library
 * the tests use themselves. A class is reached in three ways: by a mapping in a loader, by an
 * explicit file or by its registration.
 */
#include <gtest/gtest.h>

#include "framework/com_loader.h"
#include "framework/library_loading.h"
#include "platform/system/registration_store.h"
#include "sonavex/manager.h"
#include "tests/support/system.h"

namespace sonavex::test {
namespace {

namespace fs = std::filesystem;

/// A private copy of the library serves as the server to load.
class ComLoader : public testing::Test {
protected:
    ComLoader() { fs::copy_file(BuildFolder() / "lib/libKvSonavex.so", m_server); }

    std::unique_ptr<CComLoader> MakeLoader() const {
        auto loader = std::make_unique<CComLoader>();
        // Joining an empty name leaves a separator at the end of the folder.
        loader->SetFolder((m_folder / "").wstring().c_str());
        loader->AddMapping(CLSID_KvSonavex, L"server.ax");
        return loader;
    }

    // Suits calls that are expected to fail: it hands back the result alone and drops the object
    // pointer. The loader is a temporary, gone before the caller looks at the module.
    static HRESULT Create(const GUID& clsid, const GUID& iid, const fs::path& file) {
        void* object = nullptr;
        return CComLoader().CreateInstance(clsid, nullptr, kInprocServerContext, iid, &object,
                                           file.wstring().c_str());
    }

    ScratchConfiguration m_folder;
    // Built from m_folder and therefore declared after it. Members are destroyed in reverse order,
    // so COM is closed before the folder object goes.
    fs::path m_server = m_folder / "server.ax";
    ComInitialisation m_com;
};

TEST_F(ComLoader, AModuleStaysWhileItHasObjectsAndIsFreedAfterwards) {
    auto first = MakeLoader();
    auto second = MakeLoader();
    auto object = second->Create<IKvSonavex>(CLSID_KvSonavex);
    // The two objects of the first loader are released at once; the one from the second outlives
    // both loaders and must keep the module loaded.
    ASSERT_TRUE(object && first->Create<IKvSonavex>(CLSID_KvSonavex) &&
                first->Create<IKvSonavex>(CLSID_KvSonavex));
    first.reset();
    second.reset();
    EXPECT_TRUE(IsLoaded(m_server));
    // With the last object gone, one more initialisation is opened and closed before the module is
    // expected to be out of memory.
    object.reset();
    { const ComInitialisation anotherInstance; }
    EXPECT_FALSE(IsLoaded(m_server));
}

TEST_F(ComLoader, EachFailureHasItsAnswerAndLeavesNothingLoaded) {
    EXPECT_EQ(Create(CLSID_KvSonavex, IKvSonavex::kIid, m_folder / "missing.ax"),
              REGDB_E_CLASSNOTREG);
    // This module loads but is no COM server, which is answered differently from a file that does
    // not exist.
    EXPECT_EQ(Create(CLSID_KvSonavex, IKvSonavex::kIid, BuildFolder() / "doubles/not_a_server.so"),
              E_UNEXPECTED);
    EXPECT_EQ(Create(GUID{}, IKvSonavex::kIid, m_server), E_FAIL);
    EXPECT_EQ(Create(CLSID_KvSonavex, IClassFactory::kIid, m_server), E_NOINTERFACE);
    EXPECT_FALSE(IsLoaded(m_server));
}

TEST_F(ComLoader, ARegisteredClassNeedsNoMappingUntilItIsUnregistered) {
    // Held to the end of the test, because the registration functions are called through pointers
    // into this module.
    const LoadedModule server = LoadedModule::Load(m_server.wstring());
    ASSERT_EQ(server.Find<DllRegisterServerFn>("DllRegisterServer")(), S_OK);
    const std::string key = "HKEY_CLASSES_ROOT\\CLSID\\{5B1E7C40-93D2-4F6A-8C15-2E9A70D4B3F1}";
    EXPECT_EQ(RegistrationStore::Load().Get(key, ""), "Kavrelo Sonavex Library");
    EXPECT_EQ(RegistrationStore::Load().Get(key + "\\InprocServer32", "ThreadingModel"), "Both");
    // This loader has neither folder nor mapping, so it can find the server through the
    // registration alone.
    EXPECT_TRUE(CComLoader().Create<IKvSonavex>(CLSID_KvSonavex));

    ASSERT_EQ(server.Find<DllUnregisterServerFn>("DllUnregisterServer")(), S_OK);
    EXPECT_FALSE(CComLoader().Create<IKvSonavex>(CLSID_KvSonavex));
}

TEST_F(ComLoader, TheLibraryFolderDecidesWhereTheModelsAreLoadedFrom) {
    // The accented letter shows whether the path survives the conversions between wide and UTF-8
    // text.
    fs::create_directory(m_folder / "mod\u00e8les");
    fs::copy_file(m_server, m_folder / "mod\u00e8les/KvSonavexEx.dll");
    EXPECT_FALSE(LoadSonavexExLibrary());
    SetLibraryFolder(m_folder.Path().wstring() + L"/mod\u00e8les");
    const CModuleHolder models = LoadSonavexExLibrary();
    // Both folders are process-wide settings. They are put back before the assertion, which would
    // otherwise leave the test early with them still set.
    SetLibraryFolder({});
    SetDllDirectory({});
    ASSERT_TRUE(models);
    EXPECT_EQ(GetModuleSiblingPathUtf8(models.Handle(), L"x"), m_folder / "mod\u00e8les/x");
    // The relative path leads to the server copy when it is resolved from the models' folder, one
    // level below.
    EXPECT_TRUE(LoadLibraryWithModuleFolderAsCwd(L"../server.ax", models.Handle()));
}

}  // namespace
}  // namespace sonavex::test
