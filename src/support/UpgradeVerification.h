#pragma once
#include <string>

#include "platform/SignatureVerifier.h"
#include "support/UpgradeReply.h"

namespace torvik {

// Why a downloaded build may not run. A build is run only when it comes
// from the upgrade service's own host, its size and SHA-256 match what the
// service's reply announced, and the publisher's signature of it (made
// offline, with the private key of the public key the program carries)
// verifies: whoever controls the service cannot make a build the program
// runs.
enum class UpgradeRefusal {
    None,
    ForeignHost,    // the download address names another host, or none
    InsecureScheme, // it is not http or https, or http where the check is https
    UnsafeFileName, // its last part is no plain file name ("..\x.exe", "a?b")
    NoSize,         // "[size]" announces no positive size
    NoDigest,       // the reply carries no well-formed "[sha256]"
    NoSignature,    // nor any "[signature]"
    BadSignature,   // a "[signature]" that is no DER ECDSA signature, or not
                    // the publisher's signature of the bytes
    SizeMismatch,   // the bytes received are not "[size]" bytes
    DigestMismatch, // their SHA-256 is not the announced one
};

// Whether address names the same host as the check address (letter case
// ignored); false when either has no host.
bool OnUpgradeServiceHost(const std::wstring& address, const std::wstring& checkUrl);

// Whether address may be fetched or opened for a check made at checkUrl:
// an http or https address, and https when the check is (a reply must not
// move the download off an encrypted connection).
bool KeepsCheckScheme(const std::wstring& address, const std::wstring& checkUrl);

// Before downloading: the address's host against the check address's host
// (letter case ignored) and its scheme (KeepsCheckScheme), the file name it
// ends in (GetFileNameFromUrl: no folder parts, nothing Windows refuses in
// a name), a positive size, a 64-digit hexadecimal digest and a signature
// in DER form.
UpgradeRefusal CheckUpgradeOffer(const UpgradeReply& reply, const std::wstring& checkUrl);

// After downloading: the offer's checks, then the size and the digest of
// the bytes received, then the publisher's signature of their SHA-256.
UpgradeRefusal VerifyUpgradeDownload(const UpgradeReply& reply, const std::wstring& checkUrl,
                                     const std::string& bytes, const SignatureVerifier& verifier);

// The message shown for a refusal; empty for None.
std::wstring UpgradeRefusalMessage(UpgradeRefusal refusal);

} // namespace torvik
