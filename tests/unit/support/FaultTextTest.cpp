/*
 * Tests the text written for a Windows exception code. ExceptionCodeName maps a code to the name
 * of its header constant. FaultMessage builds one sentence from a FaultFacts record, and
 * AddressText formats an address. A code without a name falls back to the code in eight hex
 * digits, the same form AddressText gives addresses, so the name and message tests depend on it.
 */
#include <gtest/gtest.h>

#include "support/ExceptionReport.h"
#include "support/FaultText.h"

namespace torvik {
namespace {

TEST(ExceptionCodeName, NamesTheFaultsAsTheSystemHeadersDo) {
    const struct {
        uint32_t code;
        const wchar_t* name;
    } cases[] = {
        {0xC0000005, L"EXCEPTION_ACCESS_VIOLATION"},
        {0xC0000094, L"EXCEPTION_INT_DIVIDE_BY_ZERO"},
        {0xC00000FD, L"EXCEPTION_STACK_OVERFLOW"},
        {0xC000001D, L"EXCEPTION_ILLEGAL_INSTRUCTION"},
        {0xC0000096, L"EXCEPTION_PRIV_INSTRUCTION"},
        {0xC000008E, L"EXCEPTION_FLT_DIVIDE_BY_ZERO"},
        {0x80000003, L"EXCEPTION_BREAKPOINT"},
        {0xC0000409, L"STATUS_STACK_BUFFER_OVERRUN"},
        // Without a name: the code itself, as the report writes numbers.
        {0xE06D7363, L"Windows exception E06D7363"},
        {0x0000002A, L"Windows exception 0000002A"},
        {0, L"Windows exception 00000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExceptionCodeName(c.code), c.name) << std::hex << c.code;
    }
}

// FaultFacts fields run code, fault address, then (for access faults) a flag set true in every
// case, the access kind and the target address. Kind 0 reads, 1 writes and 8 executes, and any
// other kind is printed in parentheses. 0xC0000006 uses the same access clause. Rows that give
// only the first two fields get no clause and end after the fault address.
TEST(FaultMessage, SaysWhatFailedWhereAndForAnAccessWhatWasTried) {
    const struct {
        FaultFacts fault;
        const wchar_t* message;
    } cases[] = {
        {{0xC0000005, 0x0040123A, true, 1, 0x10},
         L"Access violation at address 0040123A: write of address 00000010"},
        {{0xC0000005, 0x77E81234, true, 0, 0},
         L"Access violation at address 77E81234: read of "
         L"address 00000000"},
        {{0xC0000005, 0xDEADBEEF, true, 8, 0xDEADBEEF},
         L"Access violation at address DEADBEEF: execution of address DEADBEEF"},
        {{0xC0000005, 0x401000, true, 3, 0x20},
         L"Access violation at address 00401000: access (3) of address 00000020"},
        {{0xC0000006, 0x401000, true, 0, 0x7FFE0000},
         L"In-page error at address 00401000: read of address 7FFE0000"},
        {{0xC0000094, 0x401002}, L"Integer divide by zero at address 00401002"},
        {{0xC00000FD, 0x401003}, L"Stack overflow at address 00401003"},
        {{0xC000001D, 0x401004}, L"Illegal instruction at address 00401004"},
        {{0xE0434352, 0x7C812AFB}, L"Windows exception E0434352 at address 7C812AFB"},
        // Addresses wider than 8 digits keep every digit (a 64-bit build).
        {{0xC0000005, 0x7FF612345678, true, 1, 0x1122334455},
         L"Access violation at address 7FF612345678: write of address 1122334455"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FaultMessage(c.fault), c.message);
    }
}

// At least eight digits are written. Shorter values are zero-padded and longer ones keep every
// digit, so 0x100000000 gives nine.
TEST(AddressText, WritesAtLeastEightUpperCaseDigits) {
    EXPECT_EQ(AddressText(0), L"00000000");
    EXPECT_EQ(AddressText(0xabc), L"00000ABC");
    EXPECT_EQ(AddressText(0xFFFFFFFF), L"FFFFFFFF");
    EXPECT_EQ(AddressText(0x100000000), L"100000000");
}

} // namespace
} // namespace torvik
