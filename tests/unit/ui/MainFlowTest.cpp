/*
 * These tests check MainFlow against a RecordingView, which logs each call it receives in order,
 * and against FakeControls that hold the stored settings. Flow() builds the services fresh for
 * each call. They cover the user id, the header, the service URL and the callback that records
 * each initial-flow check. FirstShow sets up the window, InitializeTick runs the initial flow and
 * Close shuts down in a fixed order.
 */
#include <gtest/gtest.h>

#include "fakes/FakeControls.h"
#include "service/Endpoints.h"
#include "ui/MainFlow.h"

namespace torvik {
namespace {

using testing::FakeControls;

// Records what the flow asks of the window, in order.
class RecordingView : public MainView {
public:
    std::vector<std::wstring> calls;
    bool myProgramsShowing = true;
    void SetCaption(const std::wstring& caption) override {
        calls.push_back(L"caption " + caption);
    }
    void StartLateSelectTimer() override { calls.push_back(L"select timer"); }
    void ShowUserName(const std::wstring& name) override { calls.push_back(L"user " + name); }
    void StartInitializeTimer() override { calls.push_back(L"timer"); }
    bool MyProgramsShowing() override { return myProgramsShowing; }
    void FocusFilter() override { calls.push_back(L"focus filter"); }
    void StorePlace() override { calls.push_back(L"place"); }
    void StopRequest() override { calls.push_back(L"request"); }
    void StopScanAndSaveCache() override { calls.push_back(L"cache"); }
    void Destroy() override { calls.push_back(L"destroy"); }
};

class MainFlowTest : public ::testing::Test {
protected:
    // edUserName holds the stored id, edUserName2 the shown name, edServiceURL the service address
    // and cbAutoCheck the automatic-check setting.
    MainFlowTest() {
        controls.Add(L"edUserName", ControlClass::Edit);
        controls.Add(L"edUserName2", ControlClass::Edit).text = L"ada";
        controls.Add(L"edServiceURL", ControlClass::Edit).text = L"https://example.org/v.aspx";
        controls.Add(L"cbAutoCheck", ControlClass::CheckBox).checked = true;
    }
    // localUrl2 and autorun stand for the two command-line switches. newUserId always returns
    // "user_NEW", so a replaced id can be recognized.
    MainFlow Flow(bool localUrl2 = false, bool autorun = false) {
        MainFlowServices services;
        services.title = L"Torvik Updater";
        services.newUserId = [] { return std::wstring(L"user_NEW"); };
        services.buildHeader = [](const std::wstring& id) { return L"header of " + id; };
        services.setServiceHeader = [this](const std::wstring& h) { header = h; };
        services.initialFlow = [this](bool check) { checks.push_back(check); };
        services.localUrl2 = localUrl2;
        services.autorun = autorun;
        return MainFlow(services, view, controls);
    }

    FakeControls controls;
    RecordingView view;
    std::wstring header;
    std::vector<bool> checks;
};

// The third stored id is kept, while an empty id or "someone" is replaced by newUserId. Either way
// the service header is built from the id actually used.
TEST_F(MainFlowTest, FirstShowKeepsAStoredUserIdAndRenewsAnyOther) {
    const struct {
        std::wstring stored, used;
    } cases[] = {
        {L"", L"user_NEW"},
        {L"someone", L"user_NEW"},
        {L"user_ABC_2026-01-01 10:00:00.000", L"user_ABC_2026-01-01 10:00:00.000"},
    };
    for (const auto& c : cases) {
        controls.At(L"edUserName").text = c.stored;
        view.calls.clear();
        Flow().FirstShow();
        EXPECT_EQ(controls.At(L"edUserName").text, c.used);
        EXPECT_EQ(header, L"header of " + c.used);
    }
    // The calls are cleared before each case, so this is the last FirstShow's order; "user ada"
    // comes from edUserName2.
    EXPECT_EQ(view.calls, (std::vector<std::wstring>{L"caption Torvik Updater", L"select timer",
                                                     L"user ada", L"timer"}));
}

// Only localUrl2 replaces the stored address with kLocalServiceUrl2.
TEST_F(MainFlowTest, TheSwitchesPointTheServiceAddressAtThisComputer) {
    Flow().FirstShow();
    EXPECT_EQ(controls.At(L"edServiceURL").text, L"https://example.org/v.aspx");
    Flow(true).FirstShow();
    EXPECT_EQ(controls.At(L"edServiceURL").text, kLocalServiceUrl2);
}

// The initial flow checks when cbAutoCheck is ticked or when autorun is set, giving true, false,
// true for these three runs.
TEST_F(MainFlowTest, TheInitialFlowChecksWhenTheSettingOrTheSwitchSaysSo) {
    Flow().InitializeTick();
    controls.At(L"cbAutoCheck").checked = false;
    Flow().InitializeTick();
    Flow(false, true).InitializeTick();
    EXPECT_EQ(checks, (std::vector<bool>{true, false, true}));
}

// The filter gets the focus only while My Programs is showing, and the initial flow still runs in
// both cases.
TEST_F(MainFlowTest, TheInitialFlowGivesTheFilterBoxTheKeyboardOnMyPrograms) {
    for (const bool showing : {true, false}) {
        view.calls.clear();
        view.myProgramsShowing = showing;
        Flow().InitializeTick();
        EXPECT_EQ(view.calls, showing ? std::vector<std::wstring>{L"focus filter"}
                                      : std::vector<std::wstring>{})
            << showing;
    }
    EXPECT_EQ(checks.size(), 2u) << "the flow goes on either way";
}

// The place is stored first, and the cache is saved only after the request stops, before the
// window is destroyed.
TEST_F(MainFlowTest, ClosingStoresThePlaceFirstAndSavesTheCacheAfterTheRequestStops) {
    Flow().Close();
    EXPECT_EQ(view.calls, (std::vector<std::wstring>{L"place", L"request", L"cache", L"destroy"}));
}

} // namespace
} // namespace torvik
