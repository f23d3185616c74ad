// The replies the client reads for the community lists, the contributions
// and the account actions come from the service, or from anyone on the way.
// Whatever their text: each list gives rows of exactly its columns, no
// cell holding the field separator; the search result is trimmed; and an
// account reply changes the account only to one field of a reply that does
// not report a failure, closing the panel as it does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/Error.h"
#include "common/Text.h"
#include "common/Utf8.h"
#include "exchange/CommunityLists.h"
#include "exchange/Contributions.h"
#include "fakes/FakeAccountView.h"
#include "fakes/FakePlatform.h"
#include "fakes/ScriptedTransport.h"
#include "protocol/IniSections.h"
#include "ui/AccountFlow.h"

namespace {

using namespace torvik;

void ExpectRows(const std::vector<std::wstring>& lines) {
    for (const CommunityList list : kCommunityLists) {
        const CommunityListLayout& layout = LayoutOf(list);
        if (layout.fields.size() != layout.columns.size()) {
            std::abort();
        }
        const auto rows = CommunityListRows(list, lines);
        if (rows.size() > lines.size()) {
            std::abort();
        }
        for (const auto& row : rows) {
            if (row.size() != layout.columns.size()) {
                std::abort();
            }
            for (const std::wstring& cell : row) {
                if (cell.find(L'|') != std::wstring::npos) {
                    std::abort();
                }
            }
        }
    }
}

// One account action answered by the reply; what it changed must follow
// from the reply's value of section.
void ExpectAccount(const std::vector<std::wstring>& lines, void (AccountFlow::*action)(),
                   const std::wstring& section) {
    testing::ScriptedTransport transport;
    transport.answers.push_back(lines);
    testing::FakeDialogs dialogs;
    testing::FakeAccountView view;
    view.boxes = {{AccountView::Box::LoginName, L"alice"},
                  {AccountView::Box::LoginPassword, L"secret"},
                  {AccountView::Box::RegisterName, L"alice"},
                  {AccountView::Box::RegisterPassword, L"secret"}};
    AccountFlow flow{ServiceAccess{transport,
                                   [] { return std::wstring(L"http://127.0.0.1:1245/x.aspx"); },
                                   L"77",
                                   [] { return std::wstring(L"user_FUZZ#Windows"); },
                                   {}},
                     dialogs, 0, view};
    try {
        (flow.*action)();
    } catch (const TorvikError&) {
        if (view.account != L"old" || !view.panelShown) {
            std::abort(); // a refused reply changed the account
        }
        return;
    }
    if (view.account == L"old") {
        return;
    }
    const std::wstring value = IniSectionValue(section, lines);
    if (value.find(L"failed") != std::wstring::npos ||
        view.account.find(L'|') != std::wstring::npos || view.panelShown || view.saved != 1) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring text = Utf8ToString(std::string(reinterpret_cast<const char*>(data), size));
    const std::vector<std::wstring> lines = TextToLines(text);
    ExpectRows(lines);
    (void)MergeAccepted(text);
    (void)PostNoteAccepted(lines);
    const std::wstring found = CustomProgramSearchResult(lines);
    if (found != Trim(found)) {
        std::abort();
    }
    ExpectAccount(lines, &AccountFlow::bLoginClick, L"login");
    ExpectAccount(lines, &AccountFlow::bRegisterClick, L"register");
    return 0;
}
