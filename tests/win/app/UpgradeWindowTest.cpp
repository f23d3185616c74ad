// The "Live Update" window with a reply held before (no request): the
// notes' box and the window grow for long notes, what Esc does, the
// offline refusal that leaves no window, and that the window's code counts
// as running while a message box of it is open.
#include <windows.h>

#include <gtest/gtest.h>

#include "WinTestSupport.h"
#include "app/UpgradeWindow.h"
#include "platform/win32/Win32FileSystem.h"
#include "unit/fakes/FakeSignatureVerifier.h"
#include "unit/fakes/SteppingSleeper.h"

namespace torvik::app {
namespace {

// No request is ever sent: the window works from the held reply.
class HeldReplyHttp : public UpgradeHttp {
public:
    // Tests set this to false to make the window's online check fail inside Create.
    bool online = true;
    bool IsOnline() override { return online; }
    // Any call here fails the test, since the window has to work from the held reply alone.
    std::vector<std::wstring> Get(const std::wstring&) override {
        ADD_FAILURE() << "no request with a reply held";
        return {};
    }
    std::optional<std::string> Download(const std::wstring&, uint32_t,
                                        const std::function<void(uint32_t, uint32_t)>&) override {
        ADD_FAILURE() << "no download in these tests";
        return std::nullopt;
    }
    bool Canceled() const override { return false; }
    bool Busy() const override { return false; }
    void Stop() override {}
};

std::wstring Reply(int noteLines) {
    std::wstring reply = L"[latest version]\r\n1.0.0 build:2\r\n[size]\r\n5,242,880\r\n[url]\r\n"
                         L"http://127.0.0.1:1245/builds/updater_setup.exe\r\n[release notes]\r\n";
    for (int i = 1; i <= noteLines; ++i) {
        reply += L"Note line " + std::to_wstring(i) + L"\r\n";
    }
    return reply;
}

class UpgradeWindowTest : public ::testing::Test {
protected:
    // The reply goes into the setup as the held reply. showError is replaced so that each error
    // text lands in errors, without a modal box that would block the test.
    std::unique_ptr<UpgradeWindow> Make(const std::wstring& reply) {
        auto window = std::make_unique<UpgradeWindow>(
            UpgradeServices{http, sleeper, fs, [](const std::wstring& name) { return name; },
                            [](const std::wstring&, const std::wstring&, const std::wstring&) {},
                            [] {}, verifier},
            UpgradeSetup{L"http://127.0.0.1:1245/CheckUpdates.aspx?app=torvik_updater",
                         L"Torvik Updater",
                         true,
                         reply,
                         L"1.0.0 build:1",
                         L"C:\\Tools\\",
                         L"C:\\Tools\\updater.exe.delete_temp",
                         {}});
        window->showError = [this](HWND, const std::wstring& text) { errors.push_back(text); };
        return window;
    }
    static RECT Frame(HWND hwnd) {
        RECT r{};
        ::GetWindowRect(hwnd, &r);
        return r;
    }

    HeldReplyHttp http;
    torvik::testing::SteppingSleeper sleeper;
    torvik::testing::FakeSignatureVerifier verifier;
    win32::Win32FileSystem fs;
    std::vector<std::wstring> errors;
};

TEST_F(UpgradeWindowTest, LongNotesGrowTheWindowByWhatTheyNeedUpTo120Pixels) {
    auto shortNotes = Make(Reply(2));
    ASSERT_TRUE(shortNotes->Create(nullptr));
    auto longNotes = Make(Reply(12));
    ASSERT_TRUE(longNotes->Create(nullptr));
    const RECT small = Frame(shortNotes->Handle()), large = Frame(longNotes->Handle());
    // Twelve note lines against two are expected to grow the frame by exactly 20 pixels, the 120 -
    // 100 of the message.
    EXPECT_EQ(large.bottom - large.top, small.bottom - small.top + 20) << "120 - 100 pixels";
    const RECT closeSmall = Frame(wintest::FindById(shortNotes->Handle(), kUpgradeClose));
    const RECT closeLarge = Frame(wintest::FindById(longNotes->Handle(), kUpgradeClose));
    // The Close button's offset from the window top grows by the same 20, so controls under the
    // notes shift down with them.
    EXPECT_EQ(closeLarge.top - large.top, closeSmall.top - small.top + 20) << "buttons move down";
    EXPECT_TRUE(::IsWindowVisible(wintest::FindById(longNotes->Handle(), kUpgradeDownload)));
    EXPECT_EQ(WindowText(wintest::FindById(longNotes->Handle(), kUpgradeStatus)),
              L"New version available");
    wintest::SaveWindowShot(longNotes->Handle(), L"upgrade_long_notes");
    EXPECT_TRUE(errors.empty());
}

TEST_F(UpgradeWindowTest, EscClosesTheWindowWhenNothingRuns) {
    auto window = Make(Reply(1));
    ASSERT_TRUE(window->Create(nullptr));
    const HWND close = wintest::FindById(window->Handle(), kUpgradeClose);
    ::SetFocus(close);
    // The Escape keydown goes straight to IsDialogMessageW without a message loop; the window must
    // be gone as soon as that call returns.
    MSG esc{close, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    ASSERT_TRUE(::IsDialogMessageW(window->Handle(), &esc));
    EXPECT_FALSE(window->Exists());
}

TEST_F(UpgradeWindowTest, OfflineLeavesNoWindowAndSaysWhy) {
    http.online = false;
    auto window = Make(Reply(1));
    EXPECT_FALSE(window->Create(nullptr));
    EXPECT_FALSE(window->Exists());
    EXPECT_EQ(errors, (std::vector<std::wstring>{kUpgradeOfflineMessage}));
    // The offline refusal leaves error code 1 in the window's flow.
    EXPECT_EQ(window->Flow().ErrorCode(), 1);
}

TEST_F(UpgradeWindowTest, ItsCodeRunsWhileAMessageBoxOfItIsOpen) {
    // A box of the check in Create, and one of a click (the offer carries
    // no digest, so the download is refused).
    for (const bool online : {false, true}) {
        http.online = online;
        auto window = Make(Reply(1));
        std::vector<bool> runningInBox;
        // Records Running() while each error box is up; the test expects exactly one box per case,
        // shown while Running() is true.
        window->showError = [&](HWND, const std::wstring&) {
            runningInBox.push_back(window->Running());
        };
        window->Create(nullptr);
        if (online) {
            ASSERT_TRUE(window->Exists());
            // Between calls into the window, Running() is false; it holds only while the window's
            // own code is active.
            EXPECT_FALSE(window->Running());
            ::SendMessageW(wintest::FindById(window->Handle(), kUpgradeDownload), BM_CLICK, 0, 0);
        }
        EXPECT_EQ(runningInBox, std::vector<bool>{true}) << online;
        // Once the box has closed and the call has returned, Running() is false again in both
        // cases.
        EXPECT_FALSE(window->Running()) << online;
    }
}

} // namespace
} // namespace torvik::app
