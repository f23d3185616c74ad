// A program started from a folder where someone has put an msi.dll or a
// wininet.dll of their own (Downloads, the temporary folder) loads the
// system's: the probe runs from such a folder and reports where the DLL came
// from.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "WinTestSupport.h"
#include "platform/win32/SystemLibraries.h"
#include "platform/win32/UniqueHandle.h"

namespace torvik::win32 {
namespace {

constexpr long kFromSystemFolder = 0, kPlanted = 1;

// The probe in a folder of its own with one stand-in DLL from planted\\.
class PlantedFolder : public ::testing::Test {
protected:
    PlantedFolder(const wchar_t* folderName, const wchar_t* dll)
        : folder(wintest::BesideTestExe(folderName)), dll_(dll) {}
    void SetUp() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(::CopyFileW(wintest::BesideTestExe(L"library_probe.exe").c_str(),
                                (folder + L"\\library_probe.exe").c_str(), FALSE));
        ASSERT_TRUE(::CopyFileW(wintest::BesideTestExe(L"planted\\" + dll_).c_str(),
                                (folder + L"\\" + dll_).c_str(), FALSE));
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    long Probe(const wchar_t* mode) const {
        return wintest::RunAndWait(L"\"" + folder + L"\\library_probe.exe\" " + mode);
    }

    const std::wstring folder;

private:
    const std::wstring dll_;
};

class PlantedLibrary : public PlantedFolder {
protected:
    PlantedLibrary() : PlantedFolder(L"planted_library_test", L"msi.dll") {}
};

TEST_F(PlantedLibrary, TheUsualSearchOrderTakesThePlantedCopy) {
    // What the program did before, and what makes the cases below mean
    // something: the loader looks in the program's folder first.
    EXPECT_EQ(Probe(L"plain"), kPlanted);
}

TEST_F(PlantedLibrary, TheShortcutReaderTakesTheSystemsMsi) {
    EXPECT_EQ(Probe(L"reader"), kFromSystemFolder);
    EXPECT_EQ(Probe(L"startup"), kFromSystemFolder);
}

// wininet.dll is not a KnownDLL: imported the ordinary way, the loader
// would take the planted copy before the program's first instruction. The
// program delay-loads it from the system folder on the first call instead,
// with or without the restricted search path. The stand-in fails every call,
// so the probe tells a planted copy (1) from a working system one (0).
// (Not version.dll: Wine's own user32 imports it, so under Wine every
// program has it from its folder, by the name of the planted file, before
// the program runs.)
class PlantedImport : public PlantedFolder {
protected:
    PlantedImport() : PlantedFolder(L"planted_import_test", L"wininet.dll") {}
};

TEST_F(PlantedImport, TheUsualSearchOrderTakesThePlantedCopy) {
    EXPECT_EQ(Probe(L"plain wininet.dll"), kPlanted);
}

TEST_F(PlantedImport, WinInetComesFromTheSystemFolder) {
    EXPECT_EQ(Probe(L"wininet"), kFromSystemFolder);
    EXPECT_EQ(Probe(L"startup-wininet"), kFromSystemFolder);
}

TEST(SystemLibraries, LoadsFromTheSystemFolderOnly) {
    const UniqueModule msi(LoadSystemLibrary(L"msi.dll"));
    ASSERT_TRUE(msi);
    EXPECT_NE(::GetProcAddress(msi.get(), "MsiGetShortcutTargetW"), nullptr);
    EXPECT_FALSE(UniqueModule(LoadSystemLibrary(L"no_such_library.dll")));
}

} // namespace
} // namespace torvik::win32
