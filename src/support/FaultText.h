#pragma once
#include <cstdint>
#include <string>

namespace torvik {

// A hardware fault (or any other system exception nothing handled) as a
// crash report names it. This compiler's C++ exceptions never arrive as
// system exceptions, so these are the failures the language cannot catch.
struct FaultFacts {
    uint32_t code = 0;    // the system's exception code (0xC0000005 ...)
    uint64_t address = 0; // the code address of the failing instruction
    // For an access violation or an in-page error: what was tried
    // (0 read, 1 write, 8 execution) and at which data address.
    bool accessKnown = false;
    uint32_t accessKind = 0;
    uint64_t accessAddress = 0;
};

// The exception code's name as the system headers spell it,
// "EXCEPTION_ACCESS_VIOLATION"; "Windows exception C0001234" for a code
// without one.
std::wstring ExceptionCodeName(uint32_t code);

// The fault in words, for the report's message: "Access violation at
// address 0040123A: write of address 00000010", "Integer divide by zero at
// address 0040123A", "Windows exception C0001234 at address 0040123A".
std::wstring FaultMessage(const FaultFacts& fault);

} // namespace torvik
