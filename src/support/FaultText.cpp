/*
 * Turns a system exception code and its fault details into the texts a crash report prints. Both
 * public functions look the code up in one fixed table, which gives the header spelling for
 * ExceptionCodeName and the plain words for FaultMessage. A code missing from the table falls back
 * to "Windows exception" plus its hex text from AddressText in both. FaultMessage then appends the
 * instruction address and, only when the access is known, what was tried and where.
 */
#include "support/FaultText.h"

#include "support/ExceptionReport.h"

namespace torvik {
namespace {

// One table row: the code, its name as the system headers spell it, and its words for a message.
struct KnownCode {
    uint32_t code;
    const wchar_t* name;
    const wchar_t* words;
};

constexpr KnownCode kKnownCodes[] = {
    {0xC0000005, L"EXCEPTION_ACCESS_VIOLATION", L"Access violation"},
    {0xC0000006, L"EXCEPTION_IN_PAGE_ERROR", L"In-page error"},
    {0xC0000008, L"EXCEPTION_INVALID_HANDLE", L"Invalid handle"},
    {0xC000001D, L"EXCEPTION_ILLEGAL_INSTRUCTION", L"Illegal instruction"},
    {0xC0000025, L"EXCEPTION_NONCONTINUABLE_EXCEPTION", L"Noncontinuable exception"},
    {0xC0000026, L"EXCEPTION_INVALID_DISPOSITION", L"Invalid disposition"},
    {0xC000008C, L"EXCEPTION_ARRAY_BOUNDS_EXCEEDED", L"Array bounds exceeded"},
    {0xC000008D, L"EXCEPTION_FLT_DENORMAL_OPERAND", L"Floating-point denormal operand"},
    {0xC000008E, L"EXCEPTION_FLT_DIVIDE_BY_ZERO", L"Floating-point divide by zero"},
    {0xC000008F, L"EXCEPTION_FLT_INEXACT_RESULT", L"Floating-point inexact result"},
    {0xC0000090, L"EXCEPTION_FLT_INVALID_OPERATION", L"Floating-point invalid operation"},
    {0xC0000091, L"EXCEPTION_FLT_OVERFLOW", L"Floating-point overflow"},
    {0xC0000092, L"EXCEPTION_FLT_STACK_CHECK", L"Floating-point stack check"},
    {0xC0000093, L"EXCEPTION_FLT_UNDERFLOW", L"Floating-point underflow"},
    {0xC0000094, L"EXCEPTION_INT_DIVIDE_BY_ZERO", L"Integer divide by zero"},
    {0xC0000095, L"EXCEPTION_INT_OVERFLOW", L"Integer overflow"},
    {0xC0000096, L"EXCEPTION_PRIV_INSTRUCTION", L"Privileged instruction"},
    {0xC00000FD, L"EXCEPTION_STACK_OVERFLOW", L"Stack overflow"},
    {0xC0000374, L"STATUS_HEAP_CORRUPTION", L"Heap corruption"},
    {0xC0000409, L"STATUS_STACK_BUFFER_OVERRUN", L"Stack buffer overrun"},
    {0x80000001, L"EXCEPTION_GUARD_PAGE", L"Guard page violation"},
    {0x80000002, L"EXCEPTION_DATATYPE_MISALIGNMENT", L"Datatype misalignment"},
    {0x80000003, L"EXCEPTION_BREAKPOINT", L"Breakpoint"},
    {0x80000004, L"EXCEPTION_SINGLE_STEP", L"Single step"},
};

// Linear search of kKnownCodes in table order; the first row with an equal code wins, and nullptr
// means the code has no name here.
const KnownCode* Known(uint32_t code) {
    for (const KnownCode& known : kKnownCodes) {
        if (known.code == code) {
            return &known;
        }
    }
    return nullptr;
}

std::wstring UnnamedCode(uint32_t code) {
    return L"Windows exception " + AddressText(code);
}

// Any kind other than 0, 1 and 8, say 3, prints as "access (3)" so the message still carries the
// raw value.
std::wstring AccessText(uint32_t kind) {
    switch (kind) {
    case 0:
        return L"read";
    case 1:
        return L"write";
    case 8:
        return L"execution";
    default:
        return L"access (" + std::to_wstring(kind) + L")";
    }
}

} // namespace

std::wstring ExceptionCodeName(uint32_t code) {
    const KnownCode* known = Known(code);
    return known != nullptr ? known->name : UnnamedCode(code);
}

std::wstring FaultMessage(const FaultFacts& fault) {
    const KnownCode* known = Known(fault.code);
    // For code 0xC0000094 at address 0x40123A with accessKnown false, this gives "Integer divide
    // by zero at address 0040123A" and the block below is skipped.
    std::wstring text = (known != nullptr ? std::wstring(known->words) : UnnamedCode(fault.code)) +
                        L" at address " + AddressText(fault.address);
    if (fault.accessKnown) {
        text += L": " + AccessText(fault.accessKind) + L" of address " +
                AddressText(fault.accessAddress);
    }
    return text;
}

} // namespace torvik
