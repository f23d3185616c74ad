#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "server/JsonImportFile.h"
#include "server/Storage.h"

// The download site's list is imported from UTF-8 JSON of this form:
//
//   {
//     "entries": [
//       {
//         "id": "demo-app",                    required: 1 to 64 of A-Z a-z 0-9 . _ -
//         "name": "Demo App",                  required
//         "url": "https://...",                required: the program's page on the site
//         "version": "2.0",                    optional, default ""
//         "name_and_version": "Demo App 2.0",  optional, default name and version
//         "input_date": "2026-01-05 10:00:00", optional, default the import's time
//         "updated_date": "..."                optional, default the import's time
//       }
//     ]
//   }
//
// Every text is a JSON string of at most 1000 bytes without a line break;
// "name" and "url" must not be empty; dates are "yyyy-mm-dd hh:nn:ss". Fields
// other than these are refused, and so are two entries with the same id.
// Any fault refuses the whole file (ImportFileError, with the line).

namespace torvik::server {

// Reads and checks a list file; importedAt ("yyyy-mm-dd hh:nn:ss") is the
// date of an entry that gives none. Throws ImportFileError.
std::vector<SiteEntry> ReadSiteListFile(const std::string& path, const std::string& importedAt);

// Checks the text of a list file and gives its entries in file order.
// Throws ImportFileError.
std::vector<SiteEntry> ParseSiteListText(const std::string& text, const std::string& importedAt);

// Whether text is a date "yyyy-mm-dd hh:nn:ss".
bool IsDateText(std::string_view text);

} // namespace torvik::server
