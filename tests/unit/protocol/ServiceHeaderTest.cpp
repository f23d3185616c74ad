/*
 * Checks the service header sent with requests: the user id, the Windows version text and the
 * version numbers, joined by '#'. User ids are "user_", then 20 random letters, then "_" and a
 * timestamp. The letters come from RandomString, which reduces source bytes modulo 26 after
 * dropping bytes that would bias the result. SetServiceHeader and ServiceHeader keep one text for
 * the process.
 */
#include <gtest/gtest.h>

#include "fakes/FakePlatform.h"
#include "platform/posix/PosixRandomSource.h"
#include "protocol/ServiceHeader.h"

#include <array>
#include <map>
#include <vector>

namespace torvik {
namespace {

using testing::FakeOsVersion;

TEST(ServiceHeader, LayoutJoinsUserIdVersionTextAndNumbers) {
    const FakeOsVersion os({OsVersionInfo::WindowsNT, 6, 1, 7601, L"Service Pack 1"});
    // The minor number is printed with two digits and the build with at least three: 6, 1, 7601
    // give "6.01.7601". The service-pack text follows after a space, and the raw numbers follow
    // after further '#'.
    EXPECT_EQ(BuildServiceHeader(L"user_ABCDEFGHIJKLMNOPQRST_2013-05-01 10:20:30.123", os),
              L"user_ABCDEFGHIJKLMNOPQRST_2013-05-01 10:20:30.123#Windows NT 6.01.7601 Service "
              L"Pack 1#6#1#7601");
}

TEST(ServiceHeader, VersionTextPerPlatform) {
    struct Case {
        OsVersionInfo info;
        std::wstring text;
    };
    // Build 26 becomes "026", and a blank service pack leaves nothing behind. For Windows9x only
    // the low 16 bits of the build count: 0x040A0B0A gives 0x0B0A = 2826. Minor 10 is named "98"
    // and minor 0 "95". The text " A " loses only its trailing space.
    const Case cases[] = {
        {{OsVersionInfo::WindowsNT, 10, 0, 19045, L""}, L"Windows NT 10.00.19045"},
        {{OsVersionInfo::WindowsNT, 5, 1, 26, L" "}, L"Windows NT 5.01.026"},
        {{OsVersionInfo::Windows9x, 4, 10, 0x040A0B0Au, L" A "}, L"Windows 98 4.10.2826  A"},
        {{OsVersionInfo::Windows9x, 4, 0, 950, L""}, L"Windows 95 4.00.950"},
        {{OsVersionInfo::Win32s, 1, 30, 1, L""}, L"Windows 32s 1.30.001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowsVersionText(c.info), c.text);
    }
}

TEST(ServiceHeader, UserIdsAreGeneratedWhenMissingOrForeign) {
    // An id is renewed when it is empty or does not begin with "user_".
    EXPECT_TRUE(UserIdNeedsRenewal(L""));
    EXPECT_TRUE(UserIdNeedsRenewal(L"someone"));
    EXPECT_FALSE(UserIdNeedsRenewal(L"user_X"));
    // 2013-05-01 10:20:30.123 as days since 1899-12-30.
    const double date = 41395.0 + (10 * 3600 + 20 * 60 + 30.123) / 86400.0;
    PosixRandomSource random;
    const std::wstring id = NewUserId(date, random);
    // 5 for "user_", 20 letters, 1 underscore and 23 for "yyyy-mm-dd hh:mm:ss.zzz", 49 in all.
    ASSERT_EQ(id.size(), 5u + 20 + 1 + 23);
    EXPECT_EQ(id.substr(0, 5), L"user_");
    EXPECT_EQ(id.substr(25), L"_2013-05-01 10:20:30.123");
    for (const wchar_t c : id.substr(5, 20)) {
        EXPECT_TRUE(c >= L'A' && c <= L'Z');
    }
    // Two ids made for the same instant still differ, because only the letters vary.
    EXPECT_NE(NewUserId(date, random), NewUserId(date, random));
}

// Hands out a fixed sequence of bytes again and again.
class CyclingSource : public RandomSource {
public:
    // Fill wraps around the stored bytes forever, and drawn counts every byte handed out, so a
    // test can see how much RandomString consumed.
    explicit CyclingSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    void Fill(uint8_t* out, size_t count) override {
        for (size_t i = 0; i < count; ++i) {
            out[i] = bytes_[next_++ % bytes_.size()];
        }
        drawn += count;
    }
    size_t drawn = 0;

private:
    std::vector<uint8_t> bytes_;
    size_t next_ = 0;
};

TEST(ServiceHeader, LettersAreTheSourcesBytesModulo26AndTheBiasedOnesAreDrawnAgain) {
    // 234 and above would favour "A" to "V": they are skipped.
    CyclingSource source({0, 25, 26, 234, 255, 233, 51, 240, 130});
    // 0→A, 25→Z, 26→A, 234 and 255 skipped, 233→Z, 51→Z, 240 skipped, 130→A, then the cycle
    // restarts with 0→A. That gives "AZAZZAA". 234 = 9·26 is the first byte refused.
    EXPECT_EQ(RandomString(7, source), L"AZAZZAA");
    // Every byte of a draw that holds no usable one is dropped: the letters
    // still come.
    CyclingSource biased({234, 235, 255, 7});
    // Only 7 is usable in each cycle, and 7 mod 26 is 'H'. The loop keeps drawing until three
    // letters are made.
    EXPECT_EQ(RandomString(3, biased), L"HHH");
}

TEST(ServiceHeader, EveryLetterComesEquallyOftenFromEveryByteValue) {
    std::vector<uint8_t> all(256);
    for (size_t i = 0; i < all.size(); ++i) {
        all[i] = static_cast<uint8_t>(i);
    }
    CyclingSource source(all);
    // Nine usable bytes per letter in every 256: 234 letters per cycle.
    const std::wstring letters = RandomString(234 * 8, source);
    std::map<wchar_t, int> counts;
    for (const wchar_t c : letters) {
        ++counts[c];
    }
    ASSERT_EQ(counts.size(), 26u);
    for (const auto& [letter, count] : counts) {
        EXPECT_EQ(count, 9 * 8) << static_cast<char>(letter);
    }
    // 2048 bytes drawn for 1872 letters shows that the refused bytes are the only overhead.
    EXPECT_EQ(source.drawn, 256u * 8) << "no byte is drawn beyond what the letters need";
}

TEST(ServiceHeader, TheSystemSourceFillsWithDifferingBytes) {
    PosixRandomSource random;
    std::array<uint8_t, 32> first{}, second{};
    random.Fill(first.data(), first.size());
    random.Fill(second.data(), second.size());
    EXPECT_NE(first, second);
    // Two fills differing, and neither being all zero, is a coarse check that the system source
    // really writes to the buffer.
    EXPECT_NE(first, (std::array<uint8_t, 32>{}));
}

TEST(ServiceHeader, ProcessWideTextIsStored) {
    SetServiceHeader(L"h#1");
    EXPECT_EQ(ServiceHeader(), L"h#1");
}

} // namespace
} // namespace torvik
