/*
 * Tests window settings by running settings_probe.exe once per step, so that every load reads only
 * what an earlier process stored. SetUp gives each test the same temporary folder, cleared of the
 * probe's files, which makes each run a first start. A "save" run writes the settings files, and
 * the tests read them as raw bytes. A "load" run writes what its controls show to values.txt, and
 * Values() reads that file back as one string per line.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "WinTestSupport.h"
#include "common/TextFile.h"

namespace torvik::app {
namespace {

using wintest::BesideTestExe;
using wintest::RunAndWait;

// Binary mode keeps the CR LF pairs and leading bytes exactly as written, which the byte-level
// assertions below compare.
std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class WindowSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        // The folder name is fixed, so CreateDirectoryW fails on later runs when the folder
        // already exists, and the test does not check its result.
        folder = std::wstring(temp) + L"torvik-settings-probe\\";
        ::CreateDirectoryW(folder.c_str(), nullptr);
        // Deleting these four files leaves no settings, session, legacy positions file or earlier
        // output behind.
        for (const wchar_t* name : {L"settings_probe.ini", L"settings_probe.Session.ini",
                                    L"values.txt", L"settings_probe.positions.ini"}) {
            ::DeleteFileW((folder + name).c_str());
        }
    }
    // The folder goes without its final backslash, which would escape the
    // closing quote.
    long Probe(const std::wstring& mode) {
        return RunAndWait(L"\"" + BesideTestExe(L"settings_probe.exe") + L"\" " + mode + L" \"" +
                          folder.substr(0, folder.size() - 1) + L"\"");
    }
    // values.txt holds one value per line, so the edit's two-line text arrives as two entries.
    std::vector<std::wstring> Values() {
        return SplitTextLines(DecodeTextFile(ReadAll(folder + L"values.txt"), nullptr));
    }
    // Always ends with a backslash, so file names are appended directly.
    std::wstring folder;
};

TEST_F(WindowSettingsTest, ValuesAndPlaceSurviveARestart) {
    ASSERT_EQ(Probe(L"save"), 0);
    const std::string file = ReadAll(folder + L"settings_probe.ini");
    // The settings file starts with the UTF-8 byte order mark.
    EXPECT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
    // Each list view item is one line after its section header; the second item has an empty
    // executable.
    EXPECT_NE(file.find("[lvItems.Items]\r\n><checked>1<caption>Tool<FF>C:\\t\\tool.exe\r\n"
                        "><checked>0<caption>Other<FF>\r\n"),
              std::string::npos)
        << file;
    EXPECT_NE(file.find("[lvItems.Columns]\r\n140,220\r\n"), std::string::npos) << file;

    ASSERT_EQ(Probe(L"load"), 0);
    // The order matches the one in which the probe's load mode writes its values; the place is the
    // 50,60,500,400 that save mode set.
    EXPECT_EQ(Values(), (std::vector<std::wstring>{
                            L"Zo\u00EB", L"[second line]", L"0", L"list:alpha", L"list:beta",
                            L"item:Tool|C:\\t\\tool.exe|1", L"item:Other||0", L"width:140",
                            L"width:220", L"place:50,60,500,400"}));
}

TEST_F(WindowSettingsTest, AFirstStartKeepsTheDesignDefaults) {
    ASSERT_EQ(Probe(L"load"), 0);
    const auto values = Values();
    ASSERT_GE(values.size(), 2u);
    // Nothing stored: the edit stays empty.
    EXPECT_EQ(values[0], L"");
    EXPECT_EQ(values[1], L"1"); // the check box's design default
    // No stored place: the window keeps its designed size (not the screen's).
    EXPECT_TRUE(values.back().starts_with(L"place:")) << values.back();
    // 400 and 300 are the size ProbeWindow::Create passes.
    EXPECT_TRUE(values.back().ends_with(L",400,300")) << values.back();
    // A load alone writes no settings file.
    EXPECT_EQ(::GetFileAttributesW((folder + L"settings_probe.ini").c_str()),
              INVALID_FILE_ATTRIBUTES);
}

// A place stored while another monitor was attached: the window comes back
// onto the screen there is, at the nearest edge.
TEST_F(WindowSettingsTest, APlaceNoScreenShowsIsMovedOntoTheScreen) {
    RECT area{};
    // The expected places are computed from this machine's work area.
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    const auto place = [](long left, long top, int width, int height) {
        return L"place:" + std::to_wstring(left) + L"," + std::to_wstring(top) + L"," +
               std::to_wstring(width) + L"," + std::to_wstring(height);
    };
    const struct {
        std::string stored;
        std::wstring placed;
    } cases[] = {
        {"5000,4000,500,400,Normal", place(area.right - 500, area.bottom - 400, 500, 400)},
        {"5000,40,500,400,Normal", place(area.right - 500, 40, 500, 400)},
        {"60,9000,500,400,Normal", place(60, area.bottom - 400, 500, 400)},
        {"60,70,500,400,Normal", place(60, 70, 500, 400)}, // in sight: kept
    };
    for (const auto& c : cases) {
        {
            // The inner block closes the stream, so the file is complete before the probe reads
            // it.
            std::ofstream session((folder + L"settings_probe.Session.ini").c_str(),
                                  std::ios::binary | std::ios::trunc);
            session << "[Form Position and Size]\r\n" << c.stored << "\r\n";
        }
        ASSERT_EQ(Probe(L"load"), 0);
        EXPECT_EQ(Values().back(), c.placed) << c.stored;
    }
}

TEST_F(WindowSettingsTest, AnOlderPositionsFileIsMergedAndRemoved) {
    {
        std::ofstream legacy((folder + L"settings_probe.positions.ini").c_str(), std::ios::binary);
        // A single line without a section header.
        legacy << "70,80,420,310,Normal";
    }
    ASSERT_EQ(Probe(L"load"), 0);
    EXPECT_EQ(Values().back(), L"place:70,80,420,310");
    // After merging, the legacy file is gone and its line sits under the session file's position
    // section.
    EXPECT_EQ(::GetFileAttributesW((folder + L"settings_probe.positions.ini").c_str()),
              INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(ReadAll(folder + L"settings_probe.Session.ini")
                  .find("[Form Position and Size]\r\n70,80,420,310,Normal"),
              std::string::npos);
}

} // namespace
} // namespace torvik::app
