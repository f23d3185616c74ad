#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "exchange/CommunityLists.h"
#include "exchange/ScreenedPost.h"
#include "platform/Dialogs.h"
#include "ui/PleaseWait.h"

namespace torvik {

// The community pages as their queries see them: a list view per list, the
// boxes above the lists, and the please-wait panel.
class CommunityView : public PleaseWaitView {
public:
    // The filter box the list is queried with (the latest lists and the
    // missing URLs share one), as typed.
    virtual std::wstring FilterText(CommunityList list) = 0;
    // The "Order by" choice the list is queried with: 0, 1 or 2.
    virtual int OrderIndex(CommunityList list) = 0;
    // The merge list's "search all".
    virtual bool SearchAll(CommunityList list) = 0;
    virtual int RowCount(CommunityList list) = 0;
    // Empties the list and adds the rows (caption, then sub-items) in one
    // redraw.
    virtual void SetRows(CommunityList list,
                         const std::vector<std::vector<std::wstring>>& rows) = 0;
    // The selected row's texts, caption first; nothing without a selection.
    virtual std::optional<std::vector<std::wstring>> SelectedRow(CommunityList list) = 0;
};

struct CommunityServices {
    Dialogs& dialogs;
    // A notice that needs no answer (PopupMsg).
    std::function<void(const std::wstring&)> popupMsg;
    // The "debug" setting: each list's reply is shown before it is read.
    std::function<bool()> showRawReplies;
    // Makes a program the selected one, whose details the details area
    // then shows.
    std::function<void(const std::wstring& name, const std::wstring& exeFilename)> selectProgram;
    // Opens a web address in the default browser.
    std::function<void(const std::wstring& address)> openAddress;
    ServiceAccess service;
};

// The community lists: each query posts the list's request through the
// main thread's client behind the please-wait panel and fills the list
// from its reply section. Service and screening errors propagate to the
// caller, the window's error handling, after the panel is hidden; the list
// then keeps its rows.
class CommunityQueries {
public:
    CommunityQueries(CommunityServices services, CommunityView& view)
        : services_(std::move(services)), view_(view) {}

    // "Search" or " Refresh" of a list (and Enter in its filter box).
    void Query(CommunityList list);
    // A page shown: its list loads only while it is empty, so that it keeps
    // its rows until the user asks again.
    void PageShown(CommunityList list);
    // "Merge": the selected rows of both merge lists; nothing unless both
    // are selected.
    void Button6Click();
    // A row of a list chosen (selected, double-clicked, "Community notes",
    // "Details..."): its program, by the caption and the first sub-item,
    // becomes the selected program. Nothing without a selected row, nor for
    // the merge lists, whose rows are no installed programs.
    void ProgramChosen(CommunityList list);
    // The online search's "Visit website": the selected row's URL, when it
    // is a web address.
    void VisitWebsite();
    // The web address a cell of a list's rows opens: a link column's web
    // address in a row whose links the service approved (LayoutOf); nothing
    // for any other cell, a URL that waits for a moderator among them, which
    // shows as plain text.
    std::optional<std::wstring> LinkAt(CommunityList list, int row, int column) const;
    // A click on a cell: opens LinkAt's address, if any.
    void CellClicked(CommunityList list, int row, int column);

private:
    std::optional<std::vector<std::wstring>> Post(const MultipartFields& form);

    CommunityServices services_;
    CommunityView& view_;
    // The rows each list shows, with whether their link columns are links.
    struct ShownRows {
        std::vector<std::vector<std::wstring>> rows;
        std::vector<bool> links;
    };
    std::map<CommunityList, ShownRows> shown_;
};

} // namespace torvik
