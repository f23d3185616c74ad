/*
 * Builds the program-details page: a column of captions, a column of read-only values and link
 * labels beside them, and on the right the community comments and newer-versions boxes. Create
 * makes every child and must run before the other methods; Move places them in designed 96-dpi
 * pixels scaled to the screen; the setters and Show fill the texts. Each value is placed on a
 * caption's row by index, so the caption order in Create and the row numbers in Move must agree.
 */
#include "app/ProgramDetailsPage.h"

#include <algorithm>

#include "app/Controls.h"
#include "app/MainWindowIds.h"

namespace torvik::app {
namespace {

// Positions and sizes in designed pixels at 96 dpi.
constexpr int kCaptionX = 8, kCaptionWidth = 112;
constexpr int kValueX = 122, kValueWidth = 270;
constexpr int kRowHeight = 20, kFirstRow = 6;
// The community column starts 14 px past the end of the value column: 122 + 270 + 14 = 406.
constexpr int kCommunityX = kValueX + kValueWidth + 14;
constexpr int kNewVersionsWidth = 230;

void SetText(HWND control, const std::wstring& text) {
    ::SetWindowTextW(control, text.c_str());
}

} // namespace

bool ProgramDetailsPage::Create(HWND parent) {
    // Nothing else is made when the page window itself cannot be created.
    if (!page_.Create(parent, L"TorvikDetailsPage", ::GetSysColorBrush(COLOR_BTNFACE))) {
        return false;
    }
    // captions_ is filled in row order, so the index of a caption is its row (0 to 9).
    AddCaption(L"Program:");
    name_ = AddValue(kIdDetailsProgramName);
    AddCaption(L"Filename:");
    fileName_ = AddValue(kIdDetailsFileName);
    AddCaption(L"Installation path:");
    folder_ = AddValue(kIdDetailsFolder);
    AddCaption(L"Local version:");
    version_ = AddValue(kIdDetailsLocalVersion);
    // Rows 4 to 6 and row 8 have no value edit; their link labels are made by AddLink below.
    AddCaption(L"Product URL:");
    AddCaption(L"Download URL:");
    AddCaption(L"FileHippo:");
    AddCaption(L"FileHippo version:");
    fileHippoVersion_ = AddValue(kIdDetailsFileHippoVersion);
    AddCaption(L"Program page:");
    AddCaption(L"Popularity:");
    popularity_ = AddValue(kIdDetailsPopularity);
    // The community captions are not in captions_; Move places them on their own.
    commentsCaption_ = CreateChild(L"STATIC", SS_LEFT, Handle(), L"Comments", 0);
    comments_ = CreateChild(L"EDIT", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL,
                            Handle(), L"", kIdDetailsComments, WS_EX_CLIENTEDGE);
    newVersionsCaption_ =
        CreateChild(L"STATIC", SS_LEFT, Handle(), L"Newer versions from community", 0);
    newVersions_ = CreateChild(L"EDIT", ES_MULTILINE | ES_READONLY | WS_VSCROLL, Handle(), L"",
                               kIdDetailsNewVersions, WS_EX_CLIENTEDGE);
    // Any link that fails ends Create with false; the controls made before it stay.
    if (!AddLink(product_, kIdDetailsProductLink, onProductUrl) ||
        !AddLink(download_, kIdDetailsDownloadLink, onDownloadUrl) ||
        !AddLink(fileHippo_, kIdDetailsFileHippoLink, onFileHippoUrl) ||
        !AddLink(programPage_, kIdDetailsProgramPageLink, onProgramPage) ||
        !AddLink(writeComment_, kIdWriteComment, onWriteComment) ||
        !AddLink(submitUrl_, kIdSubmitUrl, onSubmitUrl)) {
        return false;
    }
    // These two labels are placed next to the comments caption instead of in the value column.
    writeComment_.SetCaption(L"<a href=><u>Write new comment");
    submitUrl_.SetCaption(L"<a href=><u>Submit new URL");
    return true;
}

void ProgramDetailsPage::AddCaption(const wchar_t* text) {
    // The caption's row is the number of captions added before it.
    captions_.push_back(CreateChild(L"STATIC", SS_LEFT, Handle(), text, 0));
}

HWND ProgramDetailsPage::AddValue(int id, DWORD style) {
    // Read-only edits without a border: the text can be selected and copied.
    return CreateChild(L"EDIT", style | ES_READONLY, Handle(), L"", id);
}

// Wires a link label to one of the page's click handlers.
bool ProgramDetailsPage::AddLink(LinkLabel& link, int id, std::function<void()>& onClick) {
    if (!link.Create(Handle(), L"", id)) {
        return false;
    }
    // A long address is cut at the column's edge instead of growing over
    // the comments.
    link.SetAutoSize(false);
    // The handler is captured by reference, so a handler assigned after Create still takes effect;
    // an empty one ignores the click.
    link.onClick = [&onClick] {
        if (onClick) {
            onClick();
        }
    };
    return true;
}

void ProgramDetailsPage::Move(int x, int y, int screenWidth, int screenHeight) {
    ::MoveWindow(Handle(), x, y, screenWidth, screenHeight, TRUE);
    // Laid out in designed pixels (96 dots per inch), scaled as they are moved.
    const DpiScale px = ScreenScale();
    // The window's size is given in screen pixels and converted back to designed pixels for the
    // layout below.
    const int width = px.Designed(screenWidth);
    const int height = px.Designed(screenHeight);
    for (size_t row = 0; row < captions_.size(); ++row) {
        // Example: row 3 starts at 6 + 3*20 + 2 = 68 designed pixels.
        MoveDesigned(captions_[row], kCaptionX, kFirstRow + static_cast<int>(row) * kRowHeight + 2,
                     kCaptionWidth, 16);
    }
    // Each value on its caption's row: the record's four, then the links.
    auto rowTop = [](int row) { return kFirstRow + row * kRowHeight; };
    const HWND values[] = {name_, fileName_, folder_, version_};
    for (int row = 0; row < 4; ++row) {
        MoveDesigned(values[row], kValueX, rowTop(row) + 2, kValueWidth, 16);
    }
    LinkLabel* links[] = {&product_, &download_, &fileHippo_};
    for (int i = 0; i < 3; ++i) {
        MoveDesigned(links[i]->Handle(), kValueX, rowTop(4 + i) + 2, kValueWidth, 16);
    }
    MoveDesigned(fileHippoVersion_, kValueX, rowTop(7) + 2, kValueWidth, 16);
    MoveDesigned(programPage_.Handle(), kValueX, rowTop(8) + 2, kValueWidth, 16);
    MoveDesigned(popularity_, kValueX, rowTop(9) + 2, kValueWidth, 16);

    // The boxes start below the captions line at kFirstRow + 2 and fill the page's height down to
    // 6 px above its bottom, never less than 0.
    const int boxesTop = kFirstRow + 20;
    const int boxesHeight = std::max(0, height - boxesTop - 6);
    // The newer-versions box sits 8 px from the right edge but never starts before 100 px into the
    // community column; the comments take what is left. Width 900 gives max(506, 662) = 662 and
    // comments 248 wide; width 600 gives 506 and comments 92 wide.
    const int newVersionsX = std::max(kCommunityX + 100, width - kNewVersionsWidth - 8);
    const int commentsWidth = std::max(0, newVersionsX - kCommunityX - 8);
    MoveDesigned(commentsCaption_, kCommunityX, kFirstRow + 2, 70, 16);
    MoveDesigned(writeComment_.Handle(), kCommunityX + 80, kFirstRow + 2, 120, 16);
    MoveDesigned(submitUrl_.Handle(), kCommunityX + 210, kFirstRow + 2, 110, 16);
    MoveDesigned(comments_, kCommunityX, boxesTop, commentsWidth, boxesHeight);
    MoveDesigned(newVersionsCaption_, newVersionsX, kFirstRow + 2, kNewVersionsWidth, 16);
    MoveDesigned(newVersions_, newVersionsX, boxesTop, kNewVersionsWidth, boxesHeight);
}

void ProgramDetailsPage::SetProgramName(const std::wstring& name) {
    SetText(name_, name);
}

// Fills rows 1 to 3; the program name on row 0 is set on its own.
void ProgramDetailsPage::SetRecord(const std::wstring& fileName, const std::wstring& folder,
                                   const std::wstring& localVersion) {
    SetText(fileName_, fileName);
    SetText(folder_, folder);
    SetText(version_, localVersion);
}

void ProgramDetailsPage::SetComments(const std::wstring& text) {
    SetText(comments_, text);
}

void ProgramDetailsPage::SetLinks(const std::wstring& product, const std::wstring& download,
                                  const std::wstring& fileHippo, const std::wstring& programPage) {
    product_.SetCaption(product);
    download_.SetCaption(download);
    fileHippo_.SetCaption(fileHippo);
    programPage_.SetCaption(programPage);
}

void ProgramDetailsPage::SetFileHippoVersion(const std::wstring& version) {
    SetText(fileHippoVersion_, version);
}

void ProgramDetailsPage::SetNewVersions(const std::wstring& text) {
    SetText(newVersions_, text);
}

void ProgramDetailsPage::SetPopularity(const std::wstring& text) {
    SetText(popularity_, text);
}

// Keeps a copy in shown_ and fills only the community-side texts and links; the name and record
// rows are left as they are.
void ProgramDetailsPage::Show(const ProgramDetailsTexts& texts) {
    shown_ = texts;
    SetComments(texts.comments);
    SetLinks(texts.productLink, texts.downloadLink, texts.fileHippoLink, texts.programPageLink);
    SetFileHippoVersion(texts.fileHippoVersion);
    SetNewVersions(texts.newVersions);
    SetPopularity(texts.popularity);
}

} // namespace torvik::app
