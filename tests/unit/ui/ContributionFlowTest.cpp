/*
 * Tests drive ContributionFlow through its click and shortcut handlers and check what it posts,
 * which dialogs it raises and how the panel is left. FakeContributionView keeps field texts, page,
 * focus and enable flags in public members. It also appends account changes and please-wait show
 * and hide to a log it shares with the fixture. The transport hook and the name-change, screening
 * and details callbacks from Services() append to the same log, so one assertion fixes the order
 * of all these steps. A typical test calls Fill, scripts one transport answer, then clicks Send.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "common/Error.h"
#include "fakes/FakePlatform.h"
#include "fakes/ScriptedTransport.h"
#include "ui/ContributionFlow.h"

namespace torvik {
namespace {

using ::testing::ElementsAre;
using testing::FieldsOf;
using ::testing::IsEmpty;
using Field = ContributionView::Field;
using Page = ContributionView::Page;

// Handed out by the URL provider in Services(); the first test checks that the note is posted to
// exactly this address.
constexpr wchar_t kUrl[] = L"http://127.0.0.1:1245/VersionChecker.aspx";
// Returned by the header provider and expected back verbatim as the "header=" field of every
// posted form.
constexpr wchar_t kHeader[] = L"user_TEST#Windows NT 10.00.19045";
// The plainest successful reply: a "[reply]" line followed by "ok". The tests further down show
// which variants still count as success.
const std::vector<std::wstring> kOk = {L"[reply]", L"ok"};

// The panel and the window around it, with a log of what changed in order.
class FakeContributionView : public ContributionView {
public:
    // Text reads through operator[], so a field that was never set reads as empty and is added to
    // the map.
    std::map<Field, std::wstring> fields;
    std::wstring account;
    // Only SetAccountName writes this one; tests set account directly to stand for an existing
    // account, so accountAtTop shows solely what the flow itself set.
    std::wstring accountAtTop;
    std::optional<Page> shownPage;
    std::optional<Field> focused;
    // Send and the program list start enabled so that a test can see the flow disable them.
    bool programListEnabled = true, sendEnabled = true, pleaseWait = false;
    bool moderationShown = false, approveLastVersionVisible = false;
    // A reference into the fixture's log, which is declared before the view so it exists when the
    // view is built.
    std::vector<std::wstring>& log;

    explicit FakeContributionView(std::vector<std::wstring>& events) : log(events) {}

    std::wstring Text(Field field) override { return fields[field]; }
    void SetText(Field field, const std::wstring& text) override { fields[field] = text; }
    void Focus(Field field) override { focused = field; }
    void ShowPanel(Page page) override { shownPage = page; }
    void HidePanel() override { shownPage.reset(); }
    bool PanelVisible() override { return shownPage.has_value(); }
    void EnableProgramList(bool enabled) override { programListEnabled = enabled; }
    void EnableSend(bool enabled) override { sendEnabled = enabled; }
    std::wstring AccountName() override { return account; }
    void SetAccountName(const std::wstring& name) override {
        // Both names change together, and the log entry lets tests place the rename relative to
        // "wait over" and the details refresh.
        account = accountAtTop = name;
        log.push_back(L"account " + name);
    }
    // Also marks the approve-last-version button visible, which the Ctrl+P shortcut needs in
    // ShortcutsActOnThePanel.
    void ShowModerationButtons() override { moderationShown = approveLastVersionVisible = true; }
    bool ApproveLastVersionVisible() override { return approveLastVersionVisible; }
    void ShowPleaseWait(const std::wstring& text) override {
        pleaseWait = true;
        log.push_back(L"wait " + text);
    }
    void HidePleaseWait() override {
        pleaseWait = false;
        log.push_back(L"wait over");
    }
};

class ContributionFlowTest : public ::testing::Test {
protected:
    // The hook runs inside each post: it logs "post", asserts that please-wait is up, and records
    // whether Send was enabled at that moment.
    ContributionFlowTest() {
        transport.whilePosting = [this] {
            log.push_back(L"post");
            EXPECT_TRUE(view.pleaseWait) << "the request runs behind the please-wait panel";
            sendEnabledWhilePosting.push_back(view.sendEnabled);
        };
    }

    // Brace order follows ContributionServices: dialogs, the number 7, the transport bundle
    // (transport, URL provider, build "67", header provider, screening pair), then the selected
    // program, the name-change callback, the details refresh and the shown submissions. The
    // screening callback logs "screen"; the tests show it runs once per received reply and not
    // after a transport failure.
    ContributionServices Services() {
        return {dialogs,
                7,
                {transport,
                 [] { return std::wstring(kUrl); },
                 L"67",
                 [] { return std::wstring(kHeader); },
                 {[this](const std::wstring&) { log.push_back(L"screen"); }, {}}},
                [] {
                    // The selected program; every posted form carries it as program_name and
                    // exe_filename unless a row supplies another.
                    return TProgramRecord2{L"Media Player", L"player.exe"};
                },
                [this](const std::wstring& name) {
                    // Logs the requested name and answers with nameChangeSucceeds, which one test
                    // sets false to stand for a refused rename.
                    log.push_back(L"change user name to " + name);
                    return nameChangeSucceeds;
                },
                [this] { log.push_back(L"details again"); },
                [this] { return shown; }};
    }
    // The comment page, filled in.
    void Fill(const std::wstring& alias) {
        // The page is opened before the fields are set, so opening still sees the previous alias;
        // the assignment then replaces the whole field map.
        flow.HTLabel3xClick();
        view.fields = {{Field::Alias, alias},
                       {Field::Comment, L"Plays everything"},
                       {Field::Tags, L"media, video"},
                       {Field::ProductUrl, L""},
                       {Field::DownloadUrl, L"https://example.org/get?from=http://mirror"}};
    }
    // Fields compare in order as name=value strings: an empty product URL is still sent, and a
    // download URL holding its own '?' and '=' goes through unchanged.
    std::vector<std::wstring> PostedForm(const std::wstring& alias) const {
        return {L"build=67",
                std::wstring(L"header=") + kHeader,
                L"username=" + alias,
                L"mode=community_post_note",
                L"program_name=Media Player",
                L"exe_filename=player.exe",
                L"comment=Plays everything",
                L"tags=media, video",
                L"product_url=",
                L"download_url=https://example.org/get?from=http://mirror"};
    }
    // The alias is left out because the flow may trim it in place.
    bool FieldsKept() {
        return view.fields[Field::Comment] == L"Plays everything" &&
               view.fields[Field::Tags] == L"media, video" &&
               view.fields[Field::DownloadUrl] == L"https://example.org/get?from=http://mirror";
    }

    std::vector<std::wstring> log;
    testing::FakeDialogs dialogs;
    testing::ScriptedTransport transport;
    FakeContributionView view{log};
    bool nameChangeSucceeds = true;
    // The waiting submissions the details show.
    ContributionServices::ShownSubmissions shown{L"2.1.0 build:0", L"12"};
    // One entry per post, filled by the whilePosting hook.
    std::vector<bool> sendEnabledWhilePosting;
    // Declared last, so the view and every member that Services() captures are built before the
    // flow takes them.
    ContributionFlow flow{Services(), view};
};

TEST_F(ContributionFlowTest, WithoutAnAccountTheTrimmedAliasIsSentAndBecomesTheAccountName) {
    // Leading spaces and the trailing tab are trimmed, giving "Alice"; with no account yet there
    // is nothing to confirm.
    Fill(L"  Alice \t");
    transport.answers.push_back(kOk);
    flow.bCommunity_PostNoteClick();

    EXPECT_THAT(dialogs.questions, IsEmpty());
    ASSERT_EQ(transport.forms.size(), 1u);
    EXPECT_EQ(transport.urls[0], kUrl);
    EXPECT_EQ(FieldsOf(transport.forms[0]), PostedForm(L"Alice"));
    EXPECT_EQ(view.fields[Field::Alias], L"Alice") << "trimmed in place";
    EXPECT_EQ(view.account, L"Alice");
    EXPECT_EQ(view.accountAtTop, L"Alice");
    // The account is named only after please-wait is gone and before the details are shown again.
    EXPECT_THAT(log, ElementsAre(L"wait ", L"post", L"screen", L"wait over", L"account Alice",
                                 L"details again"));
    EXPECT_THAT(sendEnabledWhilePosting, ElementsAre(false))
        << "a second Send would post the note twice";
    EXPECT_TRUE(view.sendEnabled);
}

TEST_F(ContributionFlowTest, OkThanksClosesThePanelAndClearsTheContributionButNotTheAlias) {
    Fill(L"Alice");
    view.account = L"Alice";
    // The spaces around "ok" are ignored, and a further section after the reply does not spoil
    // success.
    transport.answers.push_back(std::vector<std::wstring>{L"[reply]", L" ok ", L"[other]", L"x"});
    flow.bCommunity_PostNoteClick();

    EXPECT_THAT(dialogs.questions, IsEmpty()) << "the same name asks nothing";
    EXPECT_THAT(dialogs.messages, ElementsAre(L"Thank you!"));
    EXPECT_EQ(log.back(), L"details again") << "the note shows without another selection";
    EXPECT_FALSE(view.PanelVisible());
    EXPECT_TRUE(view.programListEnabled);
    EXPECT_EQ(view.fields[Field::Alias], L"Alice");
    // Every contribution field is emptied for the next note, while the alias stays for reuse.
    for (const Field f : {Field::Comment, Field::Tags, Field::ProductUrl, Field::DownloadUrl}) {
        EXPECT_EQ(view.fields[f], L"") << static_cast<int>(f);
    }
}

TEST_F(ContributionFlowTest, AnyAnswerButOkKeepsTheFieldsForAnotherTry) {
    // In turn: wrong text, upper case, an extra line in the reply section, another section name,
    // no section header, and an empty reply.
    const std::vector<std::vector<std::wstring>> replies = {
        {L"[reply]", L"failed"},
        {L"[reply]", L"OK"},
        {L"[reply]", L"ok", L"later"},
        {L"[result]", L"ok"},
        {L"ok"},
        {},
    };
    for (const auto& reply : replies) {
        dialogs.messages.clear();
        // Each pass refills the page; from the second pass on the account is already "Alice", so
        // the same alias raises no question.
        Fill(L"Alice");
        transport.answers.push_back(reply);
        flow.bCommunity_PostNoteClick();
        EXPECT_THAT(dialogs.messages, ElementsAre(L"An error occurred. Please try again alter"))
            << ::testing::PrintToString(reply);
        EXPECT_TRUE(view.PanelVisible());
        EXPECT_TRUE(FieldsKept());
        EXPECT_THAT(log, ::testing::Not(::testing::Contains(L"details again")));
        EXPECT_EQ(view.account, L"Alice") << "the alias is the account name all the same";
        EXPECT_TRUE(view.sendEnabled);
        EXPECT_FALSE(view.pleaseWait);
    }
}

// Letter case counts: "alice" is another alias than "Alice".
TEST_F(ContributionFlowTest, ADifferentAliasIsConfirmedAndCancelSendsNothing) {
    // Trimmed to "alice", so the question quotes the account and the alias exactly, without the
    // spaces.
    Fill(L" alice ");
    view.account = L"Alice";
    // Scripts the answer to the one confirmation: Cancel.
    dialogs.answers = {false};
    flow.bCommunity_PostNoteClick();

    EXPECT_THAT(
        dialogs.questions,
        ElementsAre(L"This will permanently change your alias from \"Alice\" to \"alice\""));
    EXPECT_THAT(dialogs.captions, ElementsAre(L"Confirm"));
    EXPECT_THAT(transport.forms, IsEmpty());
    EXPECT_THAT(log, IsEmpty()) << "no name change, no please-wait";
    EXPECT_EQ(view.account, L"Alice");
    EXPECT_TRUE(FieldsKept());
}

TEST_F(ContributionFlowTest, OkChangesTheUserNameFirstThenPosts) {
    Fill(L"Bob");
    view.account = L"Alice";
    // The confirmation is accepted, so the rename runs before please-wait and the post.
    dialogs.answers = {true};
    transport.answers.push_back(kOk);
    flow.bCommunity_PostNoteClick();

    EXPECT_THAT(log, ElementsAre(L"change user name to Bob", L"wait ", L"post", L"screen",
                                 L"wait over", L"account Bob", L"details again"));
    ASSERT_EQ(transport.forms.size(), 1u);
    EXPECT_EQ(FieldsOf(transport.forms[0]), PostedForm(L"Bob"));
    EXPECT_THAT(dialogs.messages, ElementsAre(L"Thank you!"));
}

TEST_F(ContributionFlowTest, ARefusedNameChangePostsNothing) {
    Fill(L"Bob");
    view.account = L"Alice";
    dialogs.answers = {true};
    // The rename callback now answers false; the flow stops there and keeps the note.
    nameChangeSucceeds = false;
    flow.bCommunity_PostNoteClick();

    EXPECT_THAT(log, ElementsAre(L"change user name to Bob"));
    EXPECT_THAT(transport.forms, IsEmpty());
    EXPECT_EQ(view.account, L"Alice");
    EXPECT_TRUE(FieldsKept());
    EXPECT_THAT(dialogs.messages, ElementsAre(L"Your note was not sent. It is still in the form."))
        << "the note is not dropped without a word";
}

// An account cannot take an empty name: instead of a question whose change
// can only fail, the user is asked for an alias and nothing is sent.
TEST_F(ContributionFlowTest, AnEmptyAliasBesideAnAccountAsksForOneAndSendsNothing) {
    Fill(L"  ");
    view.account = L"Alice";
    // Focus starts elsewhere so that the move to the alias field can be seen.
    view.focused = Field::Comment;
    flow.bCommunity_PostNoteClick();

    EXPECT_THAT(dialogs.questions, IsEmpty());
    EXPECT_THAT(dialogs.messages, ElementsAre(L"Please type your name or alias."));
    EXPECT_EQ(view.focused, Field::Alias);
    EXPECT_THAT(log, IsEmpty()) << "no name change, no post";
    EXPECT_THAT(transport.forms, IsEmpty());
    EXPECT_EQ(view.account, L"Alice");
    EXPECT_TRUE(FieldsKept());
}

// Screening and transport errors reach the window's error handling, but
// the panel must be usable again when the error box is closed.
TEST_F(ContributionFlowTest, AnErrorLeavesPleaseWaitHiddenSendEnabledAndTheFieldsKept) {
    // A service error line, a server error page and a transport failure; each surfaces from the
    // click as TorvikError.
    const std::vector<testing::ScriptedTransport::Answer> failures = {
        std::vector<std::wstring>{L"error: unknown program"},
        std::vector<std::wstring>{L"<title>Server Error in '/' Application.</title>"},
        testing::ScriptedTransport::Failure{L"Wininet error # 12029", 12029},
    };
    for (const auto& failure : failures) {
        Fill(L"Alice");
        transport.answers.push_back(failure);
        EXPECT_THROW(flow.bCommunity_PostNoteClick(), TorvikError);
        EXPECT_FALSE(view.pleaseWait);
        EXPECT_TRUE(view.sendEnabled);
        EXPECT_TRUE(view.PanelVisible());
        EXPECT_TRUE(FieldsKept());
        EXPECT_EQ(view.account, L"") << "nothing was taken, so the alias is no account name yet";
        EXPECT_THAT(dialogs.messages, IsEmpty());
    }
}

TEST_F(ContributionFlowTest, ACancelledRequestChangesNothingElse) {
    Fill(L"Alice");
    // A true answer stands for a request cancelled while running: no exception, no message and no
    // state change follow.
    transport.answers.push_back(true);
    flow.bCommunity_PostNoteClick();
    EXPECT_THAT(dialogs.messages, IsEmpty());
    EXPECT_EQ(view.account, L"");
    EXPECT_TRUE(FieldsKept());
    EXPECT_TRUE(view.sendEnabled);
    EXPECT_FALSE(view.pleaseWait);
}

TEST_F(ContributionFlowTest, PagesOpenOverADisabledListAndTheCommentPageFocusesByTheAlias) {
    // Each case opens a page through one handler with a given alias and states the page and focus
    // expected; "no row" passes false for the list menu's selection and opens nothing.
    const struct {
        const char* what;
        std::function<void(ContributionFlow&)> open;
        std::wstring alias;
        std::optional<Page> page;
        std::optional<Field> focus;
    } cases[] = {
        {"comment, no alias", [](auto& f) { f.HTLabel3xClick(); }, L"", Page::Comment,
         Field::Alias},
        {"comment, blank alias", [](auto& f) { f.HTLabel3xClick(); }, L" \t", Page::Comment,
         Field::Alias},
        {"comment, alias", [](auto& f) { f.HTLabel3xClick(); }, L"Alice", Page::Comment,
         Field::Comment},
        {"list menu, selected row", [](auto& f) { f.pi_CommunityNotesClick(true); }, L"Alice",
         Page::Comment, Field::Comment},
        {"list menu, no row", [](auto& f) { f.pi_CommunityNotesClick(false); }, L"Alice",
         std::nullopt, std::nullopt},
        {"url page", [](auto& f) { f.TorvikLinkLabel1Click(); }, L"", Page::Url, std::nullopt},
    };
    for (const auto& c : cases) {
        // Reset before each case so that a page or focus left by the previous case cannot satisfy
        // the next.
        view.shownPage.reset();
        view.focused.reset();
        view.programListEnabled = true;
        view.fields[Field::Alias] = c.alias;
        c.open(flow);
        EXPECT_EQ(view.shownPage, c.page) << c.what;
        EXPECT_EQ(view.focused, c.focus) << c.what;
        // The program list is disabled exactly when some page opened.
        EXPECT_EQ(view.programListEnabled, !c.page.has_value()) << c.what;
    }
}

// An approval names the submission the details showed, so that the service
// takes nothing else; nothing shown (none waiting, or not a moderator's
// details) is named as empty, which the service refuses.
TEST_F(ContributionFlowTest, ModerationSendsTheVerdictOnTheShownProgram) {
    // Each case picks a handler through a member pointer, the submissions the details show at
    // click time, and the trailing fields the form must end with.
    const struct {
        void (ContributionFlow::*click)();
        const wchar_t* mode;
        ContributionServices::ShownSubmissions shownNow;
        std::vector<std::wstring> named;
    } cases[] = {
        {&ContributionFlow::bCommunity2ApproveClick,
         L"mode=community_approve_app",
         shown,
         {L"version=2.1.0 build:0"}},
        {&ContributionFlow::bCommunity3ApproveClick,
         L"mode=community_approve_app_url",
         shown,
         {L"urls_id=12"}},
        {&ContributionFlow::bCommunity2RejectClick, L"mode=community_reject_app", shown, {}},
        {&ContributionFlow::bCommunity2ApproveClick,
         L"mode=community_approve_app",
         {},
         {L"version="}},
        {&ContributionFlow::bCommunity3ApproveClick,
         L"mode=community_approve_app_url",
         {},
         {L"urls_id="}},
    };
    for (const auto& c : cases) {
        transport.forms.clear();
        // Changing shown between cases works because the details callback returns it at each
        // click.
        shown = c.shownNow;
        // A reply the flow accepts without any message or exception.
        transport.answers.push_back(std::vector<std::wstring>{L"[result]", L"done"});
        (flow.*c.click)();
        ASSERT_EQ(transport.forms.size(), 1u) << c.mode;
        // Each verdict form starts with build, header, mode and the selected program; an approval
        // adds the shown version or urls id, empty when nothing is shown, and a rejection adds
        // nothing.
        std::vector<std::wstring> expected{L"build=67", std::wstring(L"header=") + kHeader, c.mode,
                                           L"program_name=Media Player",
                                           L"exe_filename=player.exe"};
        expected.insert(expected.end(), c.named.begin(), c.named.end());
        EXPECT_EQ(FieldsOf(transport.forms[0]), expected) << c.mode;
        EXPECT_FALSE(view.pleaseWait);
        EXPECT_THAT(dialogs.messages, IsEmpty()) << "nothing follows a verdict";
    }
}

TEST_F(ContributionFlowTest, ApproveVersionTakesTheMissingUrlsRowAndNothingWithoutOne) {
    // An empty reply still lets the approval finish without an exception.
    transport.answers.push_back(std::vector<std::wstring>{});
    // The row is read by position (program name, file name, version), and these replace the
    // selected program in the form.
    flow.bCommunity_ApproveClick(std::vector<std::wstring>{L"Editor", L"edit.exe", L"2.0"});
    ASSERT_EQ(transport.forms.size(), 1u);
    EXPECT_THAT(FieldsOf(transport.forms[0]),
                ElementsAre(L"build=67", std::wstring(L"header=") + kHeader,
                            L"mode=community_approve_app", L"program_name=Editor",
                            L"exe_filename=edit.exe", L"version=2.0"))
        << "the version the row shows";

    // Neither a missing row nor a one-column row posts anything; the failed-verdict test below
    // shows that two columns are enough to post.
    flow.bCommunity_ApproveClick(std::nullopt);
    flow.bCommunity_ApproveClick(std::vector<std::wstring>{L"Editor"});
    EXPECT_EQ(transport.forms.size(), 1u);
    // Only the first click went through please-wait, the post and screening.
    EXPECT_THAT(log, ElementsAre(L"wait ", L"post", L"screen", L"wait over"));
}

TEST_F(ContributionFlowTest, AFailedVerdictHidesPleaseWait) {
    // The hook is dropped so that the log shows only the flow's own steps.
    transport.whilePosting = nullptr;
    // The first answer is an error line that reaches screening; the second is a transport failure
    // that never does, hence one "screen" in the log.
    transport.answers = {std::vector<std::wstring>{L"error: not a moderator"},
                         testing::ScriptedTransport::Failure{L"TIEHttp error: Timeout", 0}};
    EXPECT_THROW(flow.bCommunity2RejectClick(), TorvikError);
    EXPECT_FALSE(view.pleaseWait);
    // A transport failure surfaces as ServiceTransportError.
    EXPECT_THROW(flow.bCommunity_ApproveClick(std::vector<std::wstring>{L"A", L"a.exe"}),
                 ServiceTransportError);
    EXPECT_FALSE(view.pleaseWait);
    EXPECT_THAT(log, ElementsAre(L"wait ", L"screen", L"wait over", L"wait ", L"wait over"));
}

TEST(DetailsShortcutOf, TheChordsAndWhenTheyApply) {
    constexpr unsigned kEsc = kVirtualKeyEscape;
    // ShortcutKey is virtual key, Ctrl, Shift. Ctrl+Shift+A shows moderation whatever the panel
    // and button; Ctrl+P alone approves only with both the panel and the approve button visible;
    // Esc alone closes only a visible panel. Other modifiers and keys give None.
    const struct {
        ShortcutKey key;
        bool panel, approveButton;
        DetailsShortcut expected;
    } cases[] = {
        {{'A', true, true}, false, false, DetailsShortcut::ShowModeration},
        {{'A', true, true}, true, true, DetailsShortcut::ShowModeration},
        {{'A', true, false}, true, true, DetailsShortcut::None},
        {{'A', false, true}, true, true, DetailsShortcut::None},
        {{'P', true, false}, true, true, DetailsShortcut::ApproveLastVersion},
        {{'P', true, false}, false, true, DetailsShortcut::None},
        {{'P', true, false}, true, false, DetailsShortcut::None},
        {{'P', true, true}, true, true, DetailsShortcut::None},
        {{'P', false, false}, true, true, DetailsShortcut::None},
        {{kEsc, false, false}, true, false, DetailsShortcut::ClosePanel},
        {{kEsc, false, false}, false, false, DetailsShortcut::None},
        {{kEsc, true, false}, true, true, DetailsShortcut::None},
        {{'D', true, true}, true, true, DetailsShortcut::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DetailsShortcutOf(c.key, c.panel, c.approveButton), c.expected)
            << c.key.virtualKey << " ctrl " << c.key.ctrl << " shift " << c.key.shift << " panel "
            << c.panel << " button " << c.approveButton;
    }
}

TEST_F(ContributionFlowTest, ShortcutsActOnThePanel) {
    // ShortcutPressed returns whether a shortcut acted; Ctrl+P is refused first because the
    // approve button has not been revealed.
    EXPECT_FALSE(flow.ShortcutPressed({'P', true, false})) << "the button is hidden yet";
    EXPECT_TRUE(flow.ShortcutPressed({'A', true, true}));
    EXPECT_TRUE(view.moderationShown);

    EXPECT_FALSE(flow.ShortcutPressed({'P', true, false})) << "the panel is hidden";
    // Opening the comment page makes the panel visible, so Ctrl+P now approves the selected
    // program.
    Fill(L"Alice");
    transport.whilePosting = nullptr;
    // An empty reply is enough for the approval to finish.
    transport.answers.push_back(std::vector<std::wstring>{});
    EXPECT_TRUE(flow.ShortcutPressed({'P', true, false}));
    ASSERT_EQ(transport.forms.size(), 1u);
    EXPECT_EQ(FieldsOf(transport.forms[0])[2], L"mode=community_approve_app");

    // Esc closes the panel as a successful note does: the list comes back and the comment is
    // cleared, but the alias is kept.
    EXPECT_TRUE(flow.ShortcutPressed({kVirtualKeyEscape, false, false}));
    EXPECT_FALSE(view.PanelVisible());
    EXPECT_TRUE(view.programListEnabled);
    EXPECT_EQ(view.fields[Field::Comment], L"");
    EXPECT_EQ(view.fields[Field::Alias], L"Alice");
    EXPECT_FALSE(flow.ShortcutPressed({kVirtualKeyEscape, false, false}))
        << "Esc belongs to whatever else shows";
}

} // namespace
} // namespace torvik
