/*
 * Models an ordinary installation by building its program list and successive check requests with
 * the client's own request code, and keeps track of which reported versions were acknowledged.
 * Catalogue and the constructor share name and executable formats, so the first five sixths of the
 * programs match catalogue entries. Every NextRequest after the first raises one catalogued
 * program's release and marks only that program for details. Acknowledge then stores the version
 * it reported, so each Acknowledge refers to the last NextRequest.
 */
#include "Household.h"

#include "common/Utf8.h"
#include "exchange/CheckRequest.h"
#include "platform/AnsiCodePage.h"
#include "protocol/Multipart.h"
#include "server/ProgramLines.h"

namespace torvik::bench {
namespace {

std::string CatalogueName(int i) {
    return "Household Program " + std::to_string(i);
}

std::string CatalogueExe(int i) {
    return "household" + std::to_string(i) + ".exe";
}

// Sets the numbers and the text together, e.g. (3, 0, 7) gives "3.0.0 build:7". The details embed
// ProgramName, so the name must already be set.
void SetVersion(TProgramRecord& r, int major, int release, int build) {
    r.TargetExeVersion1 = major;
    r.TargetExeVersion3 = release;
    r.TargetExeVersionB = build;
    r.TargetExeVersion = std::to_wstring(major) + L".0." + std::to_wstring(release) + L" build:" +
                         std::to_wstring(build);
    r.TargetExeDetails = L"[CompanyName]\r\nHousehold Software\r\n[FileVersion]\r\n" +
                         r.TargetExeVersion + L"\r\n[ProductName]\r\n" + r.ProgramName + L"\r\n";
}

} // namespace

std::vector<server::CatalogueEntry> Household::Catalogue(int programs) {
    std::vector<server::CatalogueEntry> catalogue;
    for (int i = 0; i < programs; ++i) {
        catalogue.push_back({CatalogueName(i), CatalogueExe(i), "3.0.0." + std::to_string(i),
                             "https://example.org/" + std::to_string(i), "", "notes", false});
    }
    return catalogue;
}

Household::Household(std::string installation, int programs)
    : installation_(std::move(installation)), catalogued_(programs * 5 / 6) {
    for (int i = 0; i < programs; ++i) {
        auto& r = *lists_.ProgramList.emplace_back(std::make_unique<TProgramRecord>());
        const bool known = i < catalogued_;
        r.ProgramName = Utf8ToString(known ? CatalogueName(i) : "Own Tool " + std::to_string(i));
        r.TargetExeFilename =
            Utf8ToString(known ? CatalogueExe(i) : "owntool" + std::to_string(i) + ".exe");
        r.TargetExePath = L"C:\\Program Files\\Household " + std::to_wstring(i) + L"\\";
        r.TargetExeDateM = 46000.5;
        r.TargetExeSize = 1000000 + i;
        // Half the catalogue's programs at its version, half older.
        SetVersion(r, known && i % 2 == 0 ? 3 : 2, 0, i);
        r.FlagSendDetailsToServer = true;
    }
}

std::string Household::NextRequest() {
    // The first check keeps every flag set by the constructor and leaves pending_ empty, so its
    // acknowledgement records no version.
    if (checks_ > 0) {
        for (auto& r : lists_.ProgramList) {
            r->FlagSendDetailsToServer = false;
        }
        // Each later check finds the next catalogued program updated.
        TProgramRecord& r = *lists_.ProgramList[static_cast<size_t>((checks_ - 1) % catalogued_)];
        SetVersion(r, r.TargetExeVersion1, r.TargetExeVersion3 + 1, r.TargetExeVersionB);
        r.FlagSendDetailsToServer = true;
        // pending_ holds the executable and its new version, with 0 as the second part, the format
        // the service writes.
        pending_ = {StringToUtf8(r.TargetExeFilename),
                    server::FormatVersionX({static_cast<uint32_t>(r.TargetExeVersion1), 0,
                                            static_cast<uint32_t>(r.TargetExeVersion3),
                                            static_cast<uint32_t>(r.TargetExeVersionB)})};
    }
    ++checks_;
    const std::string body = BuildMultipartBody(
        CheckForUpdatesRequest(L"67",
                               Utf8ToString(installation_) + L"#Windows NT 10.00.19045#10#0#19045",
                               CheckProgramLines(lists_.ProgramList, L"C:\\Program Files")),
        Latin1CodePage());
    return "POST /versionchecker.aspx HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " +
           StringToUtf8(kMultipartContentType) +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

void Household::Acknowledge() {
    // Counts every acknowledged check, the first included; the map keeps only the latest version
    // per executable.
    ++acknowledgedChecks_;
    if (!pending_.first.empty()) {
        acknowledged_[pending_.first] = pending_.second;
    }
}

} // namespace torvik::bench
