#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "inventory/ProgramLists.h"
#include "server/Storage.h"

namespace torvik::bench {

// An ordinary installation and its checks, built with the client's own code
// (CheckProgramLines, CheckForUpdatesRequest, BuildMultipartBody): a few
// hundred programs, most of them in the catalogue that Catalogue() makes.
// Its first check sends every executable's details; each later one finds
// one program updated since the check before (a new version, with its
// details), as a computer in use would, so that each check writes.
class Household {
public:
    Household(std::string installation, int programs);

    static std::vector<server::CatalogueEntry> Catalogue(int programs);

    // The request of the next check: the first, or one after an update.
    std::string NextRequest();
    // The check last requested was answered with results: the version it
    // reported of the program it updated is what the service must hold.
    void Acknowledge();

    const std::string& Installation() const { return installation_; }
    // For each executable updated in an acknowledged check, the version
    // (as the service writes it) of the last acknowledged one.
    const std::map<std::string, std::string>& AcknowledgedVersions() const { return acknowledged_; }
    int AcknowledgedChecks() const { return acknowledgedChecks_; }

private:
    std::string installation_;
    ProgramLists lists_;
    int checks_ = 0;
    int catalogued_ = 0;
    std::pair<std::string, std::string> pending_; // the updated executable and version
    std::map<std::string, std::string> acknowledged_;
    int acknowledgedChecks_ = 0;
};

} // namespace torvik::bench
