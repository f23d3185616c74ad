// A program started from a folder where someone has put an msi.dll of their
// own (Downloads, the temporary folder) loads the system's msi.dll: the
// probe runs from such a folder and reports where its msi.dll came from.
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

class PlantedLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(::CopyFileW(wintest::BesideTestExe(L"library_probe.exe").c_str(),
                                (folder + L"\\library_probe.exe").c_str(), FALSE));
        ASSERT_TRUE(::CopyFileW(wintest::BesideTestExe(L"planted\\msi.dll").c_str(),
                                (folder + L"\\msi.dll").c_str(), FALSE));
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    long Probe(const wchar_t* mode) const {
        return wintest::RunAndWait(L"\"" + folder + L"\\library_probe.exe\" " + mode);
    }

    const std::wstring folder = wintest::BesideTestExe(L"planted_library_test");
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

TEST(SystemLibraries, LoadsFromTheSystemFolderOnly) {
    const UniqueModule msi(LoadSystemLibrary(L"msi.dll"));
    ASSERT_TRUE(msi);
    EXPECT_NE(::GetProcAddress(msi.get(), "MsiGetShortcutTargetW"), nullptr);
    EXPECT_FALSE(UniqueModule(LoadSystemLibrary(L"no_such_library.dll")));
}

} // namespace
} // namespace torvik::win32
