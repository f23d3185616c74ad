// The icon upload's request as it leaves the program under Wine, and the
// icon cache with the real shell and a real thread hand-over.
#include <gtest/gtest.h>

#include <windows.h>

#include "WinTestSupport.h"
#include "app/ProgramIconUpload.h"
#include "app/ShellIconCache.h"
#include "common/Error.h"
#include "net/LoopbackServer.h"
#include "platform/win32/Com.h"
#include "platform/win32/IconPng.h"
#include "platform/win32/ShellIcons.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32InternetApi.h"
#include "platform/win32/Win32ShellLinks.h"
#include "platform/win32/Win32System.h"

namespace torvik {
namespace {

using wintest::LoopbackServer;

std::wstring Fixture(const std::wstring& name) {
    return wintest::BesideTestExe(L"fixtures\\") + name;
}

struct IconUploadWin : ::testing::Test {
    win32::ComApartment com;
    win32::Win32InternetApi internet;
    win32::Win32AnsiCodePage ansi;
    win32::Win32FileSystem fs;
    LoopbackServer server;

    IconUploadServices Services() {
        return {internet,
                ansi,
                fs,
                wintest::PumpMessages,
                L"67",
                [] { return std::wstring(L"user_X#Windows#6#1#7601"); },
                [this] { return server.Url(L"/versionchecker.aspx"); },
                {}};
    }
};

// Exactly one reply is queued, so exactly one request is expected. The request's own bytes are
// then searched for each multipart part.
TEST_F(IconUploadWin, SendsTheProgramAndItsIconAsPng) {
    server.Enqueue({LoopbackServer::Http("HTTP/1.1 200 OK", {"Content-Type: text/plain"},
                                         "[reply]\r\nok\r\n")});
    const IconUploadItem program{L"Icon Fixture", L"iconfix_app.exe", Fixture(L"iconfix_app.exe")};
    ASSERT_NO_THROW(UploadIcon(program, Services()));
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string request = server.Requests()[0];
    // rfind with start 0 only matches at offset 0, so this is a prefix test: the request must
    // begin with the POST line for the server's path.
    EXPECT_EQ(request.rfind("POST /versionchecker.aspx ", 0), 0u) << request.substr(0, 80);
    // The expected PNG comes from the same exe's first icon through the same converter, so the
    // test checks that the upload carries those bytes unchanged.
    const win32::UniqueIcon icon = win32::FirstIconOfFile(program.exeFile);
    // Every part opens with "--", the shared boundary and CRLF. The body, the "build" value 67 and
    // the other texts come from Services() and the item.
    const std::string part = "--" + std::string(kMultipartBoundary) + "\r\n";
    for (const std::string& expected :
         {part + "Content-Disposition: form-data; name=\"build\"\r\n\r\n67\r\n",
          part + "Content-Disposition: form-data; name=\"mode\"\r\n\r\nupload_icon\r\n",
          part + "Content-Disposition: form-data; name=\"program_name\"\r\n\r\nIcon Fixture\r\n",
          part + "Content-Disposition: form-data; name=\"exe_filename\"\r\n\r\niconfix_app.exe\r\n",
          part +
              "Content-Disposition: form-data; name=\"icon_contents\"; filename=\"x\"\r\n"
              "Content-Transfer-Encoding: binary\r\n\r\n" +
              win32::IconToPng(icon.get()) + "\r\n"}) {
        // Each part is looked for anywhere in the request, so the order of the parts is not
        // checked, only their presence and exact bytes.
        EXPECT_NE(request.find(expected), std::string::npos) << expected.substr(0, 120);
    }
}

// Only one reply is queued. The first call uses it and raises on its "error:" text. The final
// count of one request shows that the icon-less exe and the missing file reach the server without
// sending anything.
TEST_F(IconUploadWin, ErrorsOfTheServiceRaiseAndAMissingFileSendsNothing) {
    server.Enqueue({LoopbackServer::Http("HTTP/1.1 200 OK", {"Content-Type: text/plain"},
                                         "error: the program is not in the catalogue\r\n")});
    EXPECT_THROW(UploadIcon({L"A", L"iconfix_app.exe", Fixture(L"iconfix_app.exe")}, Services()),
                 TorvikError);
    EXPECT_THROW(UploadIcon({L"B", L"scanfix_app.exe", Fixture(L"scanfix_app.exe")}, Services()),
                 TorvikError)
        << "no icon to send";
    EXPECT_NO_THROW(UploadIcon({L"C", L"gone.exe", Fixture(L"gone.exe")}, Services()));
    EXPECT_EQ(server.Requests().size(), 1u);
}

// The window's side of the hand-over: a message-only window that counts the
// posted repaints.
class RepaintTarget {
public:
    // A private message number in the WM_APP range. The cache posts it to this window when icons
    // arrive.
    static constexpr UINT kIconsArrived = WM_APP + 7;
    RepaintTarget() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TorvikIconRepaintTarget";
        ::RegisterClassW(&wc);
        // HWND_MESSAGE makes a message-only window: it is never shown, yet it still gets posted
        // messages. Storing `this` in GWLP_USERDATA lets the static Proc reach the object.
        hwnd_ = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  wc.hInstance, nullptr);
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~RepaintTarget() { ::DestroyWindow(hwnd_); }
    HWND Handle() const { return hwnd_; }
    int repaints = 0;
    DWORD repaintThread = 0;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
        auto* self = reinterpret_cast<RepaintTarget*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Messages sent during CreateWindowExW arrive before the user data is set and read it as
        // null. That is why the null check is here.
        if (message == kIconsArrived && self != nullptr) {
            ++self->repaints;
            // Records which thread ran the handler, so the test can compare it with its own
            // thread.
            self->repaintThread = ::GetCurrentThreadId();
            return 0;
        }
        return ::DefWindowProcW(hwnd, message, w, l);
    }
    HWND hwnd_ = nullptr;
};

TEST(ShellIconCacheWin, AMissIsFetchedInTheBackgroundAndTheWindowToldOnItsThread) {
    win32::ComApartment com;
    win32::Win32FileSystem fs;
    win32::Win32ShellLinks links;
    RepaintTarget target;
    std::vector<std::wstring> errors;
    // The arrival callback posts kIconsArrived to the target window. Reported errors are collected
    // so the test can require that there are none.
    ShellIconCache cache(fs, links, PostOnArrival(target.Handle(), RepaintTarget::kIconsArrived),
                         [&](const std::wstring& e) { errors.push_back(e); });
    const std::wstring exe = Fixture(L"iconfix_app.exe");
    const std::wstring folder = wintest::BesideTestExe(L"fixtures");
    // A miss returns null at once rather than blocking, which is what the first paint sees.
    EXPECT_EQ(cache.IconFor(exe), nullptr) << "the first paint shows nothing";
    EXPECT_EQ(cache.IconFor(folder), nullptr);
    HICON exeIcon = nullptr, folderIcon = nullptr;
    // Up to 200 turns of at most 50 ms each, so about ten seconds in all. The lookups are retried
    // only once a repaint message has been delivered by the pump on this thread.
    for (int turn = 0; turn < 200 && (exeIcon == nullptr || folderIcon == nullptr); ++turn) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        wintest::PumpMessages();
        if (target.repaints > 0) {
            exeIcon = cache.IconFor(exe);
            folderIcon = cache.IconFor(folder);
        }
    }
    ASSERT_NE(exeIcon, nullptr);
    ASSERT_NE(folderIcon, nullptr);
    // The message was posted from the background fetch, but the handler ran on the test's own
    // thread, the one that created the window and pumps it.
    EXPECT_EQ(target.repaintThread, ::GetCurrentThreadId());
    EXPECT_EQ(cache.IconFor(exe), exeIcon) << "cached, the same handle";
    EXPECT_TRUE(errors.empty());
    ICONINFO info{};
    // GetIconInfo proves the handle is a real icon. It hands back bitmap copies that the caller
    // must delete, so both are wrapped to be freed.
    ASSERT_TRUE(::GetIconInfo(exeIcon, &info));
    const win32::UniqueBitmap colour(info.hbmColor), mask(info.hbmMask);
}

} // namespace
} // namespace torvik
