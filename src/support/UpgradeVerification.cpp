/*
 * Decides whether an offered update may be downloaded and whether the downloaded bytes may be run.
 * CheckUpgradeOffer looks at the reply alone, in a fixed order, and returns the first check that
 * fails. VerifyUpgradeDownload repeats those checks and then compares the received bytes with the
 * announced size and SHA-256. It then has the SignatureVerifier check the publisher's signature of
 * that digest. UpgradeRefusalMessage gives the text shown to the user for each refusal.
 */
#include "support/UpgradeVerification.h"

#include "common/Text.h"
#include "protocol/EcdsaP256.h"
#include "protocol/Sha256.h"
#include "protocol/UrlParts.h"

namespace torvik {
namespace {

bool IsHexDigest(const std::wstring& text) {
    // A SHA-256 digest is 32 bytes, which is 64 hexadecimal digits; either letter case is
    // accepted.
    if (text.size() != 64) {
        return false;
    }
    for (const wchar_t c : text) {
        const bool hex =
            (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
        if (!hex) {
            return false;
        }
    }
    return true;
}

// A name the download can be saved under inside the temporary folder and
// nowhere else.
bool IsPlainFileName(const std::wstring& name) {
    // Besides "." and "..", a name ending in a dot or a blank is refused, since Windows drops
    // those from names and the saved file would not carry the name that was checked.
    if (name.empty() || name == L"." || name == L".." || name.back() == L'.' ||
        name.back() == L' ') {
        return false;
    }
    for (const wchar_t c : name) {
        // Refuses control characters and each character Windows forbids in a name, including both
        // slashes and ':', so no folder or drive part gets through. An address ending in a query,
        // such as "setup.exe?v=2", is refused here for its '?'.
        if (c < 0x20 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) {
            return false;
        }
    }
    return true;
}

std::optional<P256Signature> SignatureOf(const UpgradeReply& reply) {
    // Empty when the hexadecimal text does not decode or the bytes are not a DER signature.
    const auto der = BytesFromHex(reply.signature);
    return der ? P256SignatureFromDer(*der) : std::nullopt;
}

} // namespace

bool KeepsCheckScheme(const std::wstring& address, const std::wstring& checkUrl) {
    const auto download = CrackUrl(address);
    // Only the check address gets a default scheme, so a check address written as a bare host
    // still parses.
    const auto check = CrackUrl(WithDefaultScheme(checkUrl));
    if (!download || !check) {
        return false;
    }
    // An https check allows only an https download; any other check allows http or https.
    if (check->scheme == L"https") {
        return download->scheme == L"https";
    }
    return download->scheme == L"http" || download->scheme == L"https";
}

bool OnUpgradeServiceHost(const std::wstring& address, const std::wstring& checkUrl) {
    const auto download = CrackUrl(address);
    const auto check = CrackUrl(WithDefaultScheme(checkUrl));
    // An empty check host is refused even when the download host is empty as well.
    return download && check && !check->host.empty() && SameTextAscii(download->host, check->host);
}

UpgradeRefusal CheckUpgradeOffer(const UpgradeReply& reply, const std::wstring& checkUrl) {
    // The order is host, scheme, file name, size, digest, then signature; a reply that fails
    // several checks gets the first refusal in this order.
    if (!OnUpgradeServiceHost(reply.url, checkUrl)) {
        return UpgradeRefusal::ForeignHost;
    }
    if (!KeepsCheckScheme(reply.url, checkUrl)) {
        return UpgradeRefusal::InsecureScheme;
    }
    if (!IsPlainFileName(GetFileNameFromUrl(reply.url))) {
        return UpgradeRefusal::UnsafeFileName;
    }
    // A missing size reads as -1, and one too large to parse reads as 0; both are refused here.
    if (reply.size <= 0) {
        return UpgradeRefusal::NoSize;
    }
    if (!IsHexDigest(reply.sha256)) {
        return UpgradeRefusal::NoDigest;
    }
    if (reply.signature.empty()) {
        return UpgradeRefusal::NoSignature;
    }
    if (!SignatureOf(reply)) {
        return UpgradeRefusal::BadSignature;
    }
    return UpgradeRefusal::None;
}

UpgradeRefusal VerifyUpgradeDownload(const UpgradeReply& reply, const std::wstring& checkUrl,
                                     const std::string& bytes, const SignatureVerifier& verifier) {
    if (const UpgradeRefusal offer = CheckUpgradeOffer(reply, checkUrl);
        offer != UpgradeRefusal::None) {
        return offer;
    }
    // reply.size is positive once the offer has passed, so the cast cannot wrap.
    if (bytes.size() != static_cast<size_t>(reply.size)) {
        return UpgradeRefusal::SizeMismatch;
    }
    Sha256 hash;
    hash.Update(bytes);
    const std::array<uint8_t, 32> digest = hash.Finish();
    // The digest is compared as hexadecimal text with letter case ignored, so an upper-case
    // "[sha256]" matches.
    if (!SameTextAscii(WidenAscii(DigestHex(digest)), reply.sha256)) {
        return UpgradeRefusal::DigestMismatch;
    }
    // CheckUpgradeOffer has already found a DER signature, so the optional is filled here. The
    // signature is checked against the digest just computed, not the announced one.
    if (!verifier.VerifySha256(digest, *SignatureOf(reply))) {
        return UpgradeRefusal::BadSignature;
    }
    return UpgradeRefusal::None;
}

std::wstring UpgradeRefusalMessage(UpgradeRefusal refusal) {
    switch (refusal) {
    case UpgradeRefusal::None:
        return L"";
    case UpgradeRefusal::ForeignHost:
        return L"The update is offered from another server than the update service.\r\n"
               L"It has not been downloaded and nothing has been installed.";
    case UpgradeRefusal::InsecureScheme:
        return L"The update is offered over a connection less secure than the update service's "
               L"own.\r\nIt has not been downloaded and nothing has been installed.";
    case UpgradeRefusal::UnsafeFileName:
        return L"The update service named no usable file for the update.\r\n"
               L"It has not been downloaded and nothing has been installed.";
    case UpgradeRefusal::NoSize:
        return L"The update service did not announce the size of the update, so it cannot be "
               L"verified.\r\nNothing has been installed.";
    case UpgradeRefusal::NoSignature:
        return L"The update is not signed by its publisher, so it cannot be trusted.\r\n"
               L"It has not been downloaded and nothing has been installed.";
    case UpgradeRefusal::BadSignature:
        return L"The update's signature is not the publisher's: it has been changed or does "
               L"not come from the publisher.\r\nNothing has been installed.";
    case UpgradeRefusal::NoDigest:
        return L"The update service did not send a checksum for the update, so it cannot be "
               L"verified.\r\nNothing has been installed.";
    case UpgradeRefusal::SizeMismatch:
        return L"The downloaded update does not have the size the update service announced: "
               L"it is damaged or has been changed.\r\nNothing has been installed.";
    case UpgradeRefusal::DigestMismatch:
        return L"The downloaded update does not match the checksum the update service "
               L"announced: it is damaged or has been changed.\r\nNothing has been installed.";
    }
    // Reached only by a value outside the enumeration.
    return L"";
}

} // namespace torvik
