// The reply of "CheckUpdates.aspx" and the builds `torvik-service publish`
// accepts.
#include <gtest/gtest.h>

#include <stdexcept>

#include "FakeStorage.h"
#include "protocol/Sha256.h"
#include "server/UpgradeOffer.h"
#include "upgrade_test_samples.h"

namespace torvik::server {
namespace {

TEST(UpgradeOffer, TheBuildPublishedLastWithItsAddressOnTheRequestsHost) {
    testing::FakeStorage storage;
    storage.PublishBuild(NewPublishedBuild("2.1.0 build:345", "old_setup.exe", "old", ""), "old");
    storage.PublishBuild(NewPublishedBuild("2.1.0.346", "updater_setup.exe", "MZ new",
                                           "Faster.\n[url]\nhttp://elsewhere/x.exe\r\n"),
                         "MZ new");
    EXPECT_EQ(UpgradeCheckReply(storage, "torvik_updater", "127.0.0.1:1245"),
              "[latest version]\r\n2.1.0 build:346\r\n"
              "[size]\r\n6\r\n"
              "[url]\r\nhttp://127.0.0.1:1245/builds/updater_setup.exe\r\n"
              "[release notes]\r\nFaster.\r\n(url]\r\nhttp://elsewhere/x.exe\r\n"
              "[sha256]\r\n" +
                  Sha256Hex("MZ new") + "\r\n");
}

// The sample signature bytes as a string, used both to publish and to build the expected reply.
const std::string kSignatureDer(reinterpret_cast<const char*>(kSampleSignature),
                                sizeof kSampleSignature);

// Lower-case hex of every byte, high half first, so the byte 0xA5 gives "a5". The cast to uint8_t
// keeps bytes above 0x7F from indexing as negative chars.
std::string Hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex += kDigits[static_cast<uint8_t>(c) >> 4];
        hex += kDigits[static_cast<uint8_t>(c) & 0xf];
    }
    return hex;
}

// A signature adds a [signature] section holding its DER bytes in hex, and the scheme argument
// puts https into the address. Empty notes still give an empty [release notes] section.
TEST(UpgradeOffer, ASignedBuildCarriesItsSignatureAndTheSchemeOfTheRequest) {
    testing::FakeStorage storage;
    storage.PublishBuild(
        NewPublishedBuild("2.1.0.346", "updater_setup.exe", "MZ new", "", kSignatureDer), "MZ new");
    EXPECT_EQ(UpgradeCheckReply(storage, "torvik_updater", "updates.example.org", "https"),
              "[latest version]\r\n2.1.0 build:346\r\n"
              "[size]\r\n6\r\n"
              "[url]\r\nhttps://updates.example.org/builds/updater_setup.exe\r\n"
              "[release notes]\r\n"
              "[sha256]\r\n" +
                  Sha256Hex("MZ new") + "\r\n[signature]\r\n" + Hex(kSignatureDer) + "\r\n");
    // Anything but https is plain http.
    EXPECT_NE(UpgradeCheckReply(storage, "torvik_updater", "127.0.0.1", "ftp")
                  .find("\r\nhttp://127.0.0.1/builds/"),
              std::string::npos);
}

// Garbage, a signature cut by one byte and one with a byte added each throw std::invalid_argument.
// A good signature is kept as given, and no signature leaves the field empty.
TEST(UpgradeOffer, OnlyADerSignatureIsPublished) {
    for (const std::string& bad :
         {std::string("not a signature"), kSignatureDer.substr(0, kSignatureDer.size() - 1),
          kSignatureDer + "\n"}) {
        EXPECT_THROW(NewPublishedBuild("2.1.0.346", "a.exe", "MZ", "", bad), std::invalid_argument);
    }
    EXPECT_EQ(NewPublishedBuild("2.1.0.346", "a.exe", "MZ", "", kSignatureDer).signature,
              kSignatureDer);
    EXPECT_EQ(NewPublishedBuild("2.1.0.346", "a.exe", "MZ", "").signature, "");
}

// Without a build the reply is an error line. Once a build exists, an unknown or empty application
// gets a reply starting "error: ", and so does a host that is empty, carries a path, query, user
// part or line break, or names port 0 or a port above 65535. rfind(x, 0) == 0 tests for that
// prefix.
TEST(UpgradeOffer, RefusesWhatItCannotAnswer) {
    testing::FakeStorage storage;
    EXPECT_EQ(UpgradeCheckReply(storage, "torvik_updater", "127.0.0.1:1245"),
              "error: no build has been published\r\n");
    storage.PublishBuild(NewPublishedBuild("1.0.0 build:1", "a.exe", "MZ", ""), "MZ");
    const struct {
        const char* application;
        const char* host;
    } refused[] = {
        {"other_app", "127.0.0.1:1245"},
        {"", "127.0.0.1:1245"},
        {"torvik_updater", ""},
        {"torvik_updater", "evil.example/x?"},
        {"torvik_updater", "a@b"},
        {"torvik_updater", "host\r\n[url]"},
        // The program refuses a download address on such a port.
        {"torvik_updater", "127.0.0.1:0"},
        {"torvik_updater", "[::1]:65536"},
        {"torvik_updater", "host:99999"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(UpgradeCheckReply(storage, r.application, r.host).rfind("error: ", 0), 0u)
            << r.application << " " << r.host;
    }
    // The accepted edges are a bracketed IPv6 address with port 65535 and a one-letter name with
    // port 1. A good reply starts with its first section's "[".
    for (const char* host : {"updates.example.org", "[::1]:65535", "h:1"}) {
        EXPECT_EQ(UpgradeCheckReply(storage, "torvik_updater", host).rfind("[", 0), 0u) << host;
    }
}

// Publishing measures the bytes and cleans the notes: a leading byte order mark is dropped, line
// ends become CR LF and trailing blank lines go. A four-number version is rewritten into the
// "build:" form.
TEST(UpgradeOffer, PublishedBuildsAreCheckedAndMeasured) {
    const PublishedBuild build = NewPublishedBuild("2.1.0 build:346", "updater_setup.exe", "abc",
                                                   "\xEF\xBB\xBFOne\r\nTwo\n\n");
    EXPECT_EQ(build.size, 3);
    EXPECT_EQ(build.sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(build.notes, "One\r\nTwo");
    EXPECT_EQ(NewPublishedBuild("2.1.0.346", "a.exe", "x", "").version, "2.1.0 build:346");

    const struct {
        const char* version;
        std::string fileName;
        std::string bytes;
    } refused[] = {
        {"2.1 build:346", "a.exe", "x"},
        {"2.1.0", "a.exe", "x"},
        {"2.1.0 build:x", "a.exe", "x"},
        {"2.1.0 build:346", "", "x"},
        {"2.1.0 build:346", ".hidden", "x"},
        {"2.1.0 build:346", "a b.exe", "x"},
        {"2.1.0 build:346", "../a.exe", "x"},
        {"2.1.0 build:346", std::string(51, 'a'), "x"},
        {"2.1.0 build:346", "a.exe", ""},
        // Windows drops a trailing dot: the program refuses such a name.
        {"2.1.0 build:346", "a.exe.", "x"},
        {"2.1.0 build:346", "setup..", "x"},
    };
    // Each of these throws: a version that is not three numbers plus a numeric build; an empty,
    // hidden, spaced or path-like file name; a 51-character name; empty bytes; a name ending in a
    // dot.
    for (const auto& r : refused) {
        EXPECT_THROW(NewPublishedBuild(r.version, r.fileName, r.bytes, ""), std::invalid_argument)
            << r.version << " " << r.fileName;
    }
}

} // namespace
} // namespace torvik::server
