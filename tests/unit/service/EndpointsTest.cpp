/*
 * Checks how service and site addresses are built. Two local switches replace the service URL with
 * loopback addresses. Pages such as program.aspx are put in the folder of whatever service URL is
 * in use, and the site root serves when the URL has no usable host. The upgrade check is placed in
 * the service's folder, with the same host and port.
 */
#include <gtest/gtest.h>

#include "common/Text.h"
#include "service/Endpoints.h"

namespace torvik {
namespace {

TEST(Endpoints, TheLocalSwitchesPointTheServiceAtThisComputer) {
    const std::wstring mine = L"https://catalogue.example/versionchecker.aspx";
    const struct {
        bool url1, url2;
        std::wstring expected;
    } cases[] = {
        {false, false, mine},
        {true, false, L"http://127.0.0.1/torviksoftware/VersionChecker.aspx"},
        {false, true, L"http://127.0.0.1:1245/VersionChecker.aspx"},
        {true, true, L"http://127.0.0.1:1245/VersionChecker.aspx"}, // the second wins
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServiceUrlAfterSwitches(mine, c.url1, c.url2), c.expected);
    }
}

TEST(Endpoints, EveryAddressLiesBelowTheSiteRoot) {
    EXPECT_TRUE(EndsWith(SiteRoot(), L"/"));
    // The default service URL and every site page are the root plus a relative name, and the root
    // must end in '/' for that to work.
    EXPECT_EQ(DefaultServiceUrl(), SiteRoot() + L"versionchecker.aspx");
    EXPECT_EQ(SitePage(L"ForumThreads.aspx?AppId=14"), SiteRoot() + L"ForumThreads.aspx?AppId=14");
}

TEST(Endpoints, PagesBesideTheServiceComeFromItsFolder) {
    const struct {
        std::wstring serviceUrl, expected;
    } cases[] = {
        {kLocalServiceUrl2, L"http://127.0.0.1:1245/program.aspx?id="},
        {kLocalServiceUrl1, L"http://127.0.0.1/torviksoftware/program.aspx?id="},
        {DefaultServiceUrl(), SiteRoot() + L"program.aspx?id="},
        {L"http://host", L"http://host/program.aspx?id="},
        {L"http://host/v.aspx?next=/a/b#x/y", L"http://host/program.aspx?id="},
        {L"", SiteRoot() + L"program.aspx?id="},
        {L"versionchecker.aspx", SiteRoot() + L"program.aspx?id="},
        {L"http://", SiteRoot() + L"program.aspx?id="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PageBesideService(c.serviceUrl, L"program.aspx?id="), c.expected) << c.serviceUrl;
    }
}

TEST(Endpoints, TheUpgradeCheckIsOnTheServicesHost) {
    EXPECT_EQ(UpgradeCheckUrl(kLocalServiceUrl2),
              L"http://127.0.0.1:1245/CheckUpdates.aspx?app=torvik_updater");
    // Only the last path segment is replaced. Host, port and "/svc/" are kept, and the app query
    // is appended.
    EXPECT_EQ(UpgradeCheckUrl(L"http://updates.example.org:8080/svc/versionchecker.aspx"),
              L"http://updates.example.org:8080/svc/CheckUpdates.aspx?app=torvik_updater");
}

} // namespace
} // namespace torvik
