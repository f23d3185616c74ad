#pragma once
#include <string>

#include "support/UpgradeReply.h"

namespace torvik {

// Why a downloaded build may not run. A build is run only when it comes
// from the upgrade service's own host and its size and SHA-256 match what
// the service's reply announced.
enum class UpgradeRefusal {
    None,
    ForeignHost,    // the download address names another host, or none
    UnsafeFileName, // its last part is no plain file name ("..\x.exe", "a?b")
    NoDigest,       // the reply carries no well-formed "[sha256]"
    SizeMismatch,   // the bytes received are not "[size]" bytes
    DigestMismatch, // their SHA-256 is not the announced one
};

// Whether address names the same host as the check address (letter case
// ignored); false when either has no host.
bool OnUpgradeServiceHost(const std::wstring& address, const std::wstring& checkUrl);

// Before downloading: the address's host against the check address's host
// (letter case ignored), the file name it ends in (GetFileNameFromUrl: no
// folder parts, nothing Windows refuses in a name), and the presence of a
// 64-digit hexadecimal digest.
UpgradeRefusal CheckUpgradeOffer(const UpgradeReply& reply, const std::wstring& checkUrl);

// After downloading: the offer's checks, then the size and the digest of
// the bytes received.
UpgradeRefusal VerifyUpgradeDownload(const UpgradeReply& reply, const std::wstring& checkUrl,
                                     const std::string& bytes);

// The message shown for a refusal; empty for None.
std::wstring UpgradeRefusalMessage(UpgradeRefusal refusal);

} // namespace torvik
