/*
 * Checks Sha256 against the published test messages, including the empty one, and a million 'a'.
 * It also checks that incremental Update calls followed by Finish give the same digest as
 * Sha256Hex on the whole message. Lengths around 55 and 56 bytes are covered because there the
 * padding first spills into a second 64-byte block.
 */
#include <gtest/gtest.h>

#include "protocol/Sha256.h"

namespace torvik {
namespace {

// The FIPS 180-2 examples and the empty message.
TEST(Sha256, MatchesTheStandardsVectors) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
         "lmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        // Only the first 60 characters label a failure, so the million-byte message does not flood
        // the output.
        EXPECT_EQ(Sha256Hex(c.message), c.digest) << c.message.substr(0, 60);
    }
}

// Lengths around the padding boundary (55, 56, 63, 64 bytes) and bytes
// above 0x7f, fed whole and in uneven pieces, give the same digest.
TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
    // 55 bytes leave room for the 0x80 byte and the 8-byte length in one block. 56 through 63
    // force a second block, and 64 and 65 cross a full block.
    for (const size_t length : {55u, 56u, 63u, 64u, 65u, 200u}) {
        std::string message;
        for (size_t i = 0; i < length; ++i) {
            // i·37 + 200 is cut to a char, so most bytes are above 0x7f, which catches signed-char
            // mistakes.
            message.push_back(static_cast<char>(i * 37 + 200));
        }
        Sha256 pieces;
        // Seven-byte pieces never line up with the 64-byte blocks, so the buffering of partial
        // blocks is exercised.
        for (size_t at = 0; at < length; at += 7) {
            pieces.Update(std::string_view(message).substr(at, 7));
        }
        std::string hex;
        for (const uint8_t byte : pieces.Finish()) {
            static constexpr char kDigits[] = "0123456789abcdef";
            // The digest is written in lower-case hex to match the form Sha256Hex returns.
            hex += {kDigits[byte >> 4], kDigits[byte & 0xf]};
        }
        EXPECT_EQ(hex, Sha256Hex(message)) << length;
    }
}

TEST(Sha256, PaddingBoundaryLengthsKnownDigests) {
    // Fixed digests for the boundary lengths catch a padding error that would affect both the
    // piecewise and the whole-message paths alike.
    EXPECT_EQ(Sha256Hex(std::string(55, 'a')),
              "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318");
    EXPECT_EQ(Sha256Hex(std::string(56, 'a')),
              "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a");
    EXPECT_EQ(Sha256Hex(std::string(64, 'a')),
              "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb");
}

} // namespace
} // namespace torvik
