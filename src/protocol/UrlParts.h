#pragma once
#include <optional>
#include <string>

namespace torvik {

// The pieces of an address scheme://user:password@host:port/path?query#frag.
struct UrlParts {
    std::wstring scheme; // lower-cased
    std::wstring userName;
    std::wstring password;
    std::wstring host;
    int port = 0;       // the scheme's default when the address names none
    std::wstring path;  // from the first "/" up to "?" or "#"; may be empty
    std::wstring extra; // "?query#fragment", with its leading character
};

// Puts "http://" in front of an address without "://".
std::wstring WithDefaultScheme(const std::wstring& url);

// Splits an absolute address as the platform's URL crackers do. No result
// for an address without "://", without a host, or with a port that is not
// a number from 1 to 65535. Default ports: http 80, https 443, ftp 21.
std::optional<UrlParts> CrackUrl(const std::wstring& url);

// Turns every %XX escape into the character of that code.
std::wstring DecodeUrlEscapes(const std::wstring& text);

// Appends a query part: "?" + query when the path has no "?" yet, "&" +
// query otherwise; an empty query leaves the path as it is.
std::wstring AppendQueryToPath(const std::wstring& path, const std::wstring& query);

} // namespace torvik
