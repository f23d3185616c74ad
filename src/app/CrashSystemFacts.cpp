/*
 * Gathers the system block of a crash report by asking Windows and the processor directly.
 * CurrentSystemFacts fills a CrashSystemInfo field by field: first the local time and the module
 * path. Then it reads the OS version through RtlGetVersion, falling back to GetVersionExW, and
 * turns it into a name and an edition. The registry's product name feeds the version line, CPUID
 * gives the processor, and memory, number separators and screen metrics follow. Most helpers give
 * an empty or zero value when their query fails, so a partly readable system still yields a
 * report.
 */
#include <windows.h>

#include "app/CrashSystemFacts.h"

#include <cpuid.h>

#include <cstring>

#include "app/UserNumberSeparators.h"
#include "common/DateText.h"
#include "common/ProcessFlags.h"
#include "platform/win32/Win32Locale.h"
#include "support/CrashReportPost.h"

namespace torvik::app {
namespace {

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);

// The true version: GetVersionExW answers what the manifest promises.
OSVERSIONINFOEXW OsVersion() {
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    // RtlGetVersion is looked up at run time. When it is absent or returns a nonzero status,
    // GetVersionExW fills the same buffer instead; its leading members match OSVERSIONINFOW.
    const auto get = reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    if (get == nullptr || get(&info) != 0) {
        ::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info));
    }
    return info;
}

std::wstring WindowsName(const OSVERSIONINFOEXW& v) {
    const bool workstation = v.wProductType == VER_NT_WORKSTATION;
    // Major 10 covers three names. Build 22000 or later is Windows 11, whatever the product type;
    // below that, workstation or not decides.
    if (v.dwMajorVersion == 10) {
        return v.dwBuildNumber >= 22000 ? L"Windows 11"
               : workstation            ? L"Windows 10"
                                        : L"Windows Server";
    }
    if (v.dwMajorVersion == 6) {
        static const wchar_t* const kNames[][2] = {{L"Windows Vista", L"Windows Server 2008"},
                                                   {L"Windows 7", L"Windows Server 2008 R2"},
                                                   {L"Windows 8", L"Windows Server 2012"},
                                                   {L"Windows 8.1", L"Windows Server 2012 R2"}};
        // Minor 0 to 3 picks the table row and the product type picks the column, e.g. 6.1 on a
        // workstation gives kNames[1][0], Windows 7. Higher minors fall through to plain Windows.
        if (v.dwMinorVersion < 4) {
            return kNames[v.dwMinorVersion][workstation ? 0 : 1];
        }
    }
    if (v.dwMajorVersion == 5) {
        return v.dwMinorVersion == 0 ? L"Windows 2000" : L"Windows XP";
    }
    return L"Windows";
}

std::wstring ProductType(const OSVERSIONINFOEXW& v) {
    switch (v.wProductType) {
    case VER_NT_WORKSTATION:
        return L"Workstation";
    case VER_NT_DOMAIN_CONTROLLER:
        return L"Domain controller";
    default:
        return L"Server";
    }
}

std::wstring RegistryText(const wchar_t* key, const wchar_t* value) {
    wchar_t text[256] = {};
    // The size passed is one character short of the buffer, so the text stays terminated even when
    // the value fills it. Any failure, including a longer value, gives an empty string.
    DWORD size = sizeof text - sizeof(wchar_t);
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS) {
        return L"";
    }
    return text;
}

DWORD RegistryNumber(const wchar_t* key, const wchar_t* value) {
    // The call's result is not checked, so a missing or unreadable value leaves number at 0.
    DWORD number = 0;
    DWORD size = sizeof number;
    ::RegGetValueW(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_DWORD, nullptr, &number, &size);
    return number;
}

// Maps each byte to the wide character with the same code, so only plain ASCII comes through
// unchanged.
std::wstring Widen(const char* ascii) {
    std::wstring text;
    for (const char* c = ascii; *c != '\0'; ++c) {
        text += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    }
    return text;
}

ProcessorFacts Processor() {
    ProcessorFacts p;
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 0 returns the vendor string in EBX, EDX, ECX order, twelve bytes in all. The array's
    // thirteenth byte stays zero and ends the string.
    if (__get_cpuid(0, &a, &b, &c, &d)) {
        char vendor[13] = {};
        std::memcpy(vendor, &b, 4);
        std::memcpy(vendor + 4, &d, 4);
        std::memcpy(vendor + 8, &c, 4);
        p.vendor = Widen(vendor);
    }
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        const struct {
            unsigned reg, bit;
            ProcessorFacts::Feature feature;
        } bits[] = {{3, 23, ProcessorFacts::MMX},  {3, 25, ProcessorFacts::SSE},
                    {3, 26, ProcessorFacts::SSE2}, {2, 0, ProcessorFacts::SSE3},
                    {2, 9, ProcessorFacts::SSSE3}, {2, 19, ProcessorFacts::SSE41},
                    {2, 20, ProcessorFacts::SSE42}};
        for (const auto& bit : bits) {
            // reg 3 means EDX and anything else means ECX. For example, {3, 26} sets SSE2 when bit
            // 26 of EDX from leaf 1 is set.
            if (((bit.reg == 3 ? d : c) >> bit.bit) & 1) {
                p.features |= bit.feature;
            }
        }
    }
    unsigned highest = 0;
    // The brand string needs leaves 0x80000002 to 0x80000004, so it is read only when the highest
    // extended leaf reaches the last of them. The 48 bytes fill name, and its byte 48 ends it.
    if (__get_cpuid(0x80000000, &highest, &b, &c, &d) && highest >= 0x80000004) {
        char name[49] = {};
        for (unsigned i = 0; i < 3; ++i) {
            __get_cpuid(0x80000002 + i, &a, &b, &c, &d);
            std::memcpy(name + 16 * i, &a, 4);
            std::memcpy(name + 16 * i + 4, &b, 4);
            std::memcpy(name + 16 * i + 8, &c, 4);
            std::memcpy(name + 16 * i + 12, &d, 4);
        }
        p.name = Widen(name);
        // Leading padding spaces are cut; an all-space name becomes empty.
        p.name.erase(0, p.name.find_first_not_of(L' '));
        __get_cpuid(0x80000001, &a, &b, &c, &d);
        const struct {
            unsigned reg, bit;
            ProcessorFacts::Feature feature;
        } extended[] = {{3, 22, ProcessorFacts::MMXex},
                        {2, 6, ProcessorFacts::SSE4A},
                        {3, 30, ProcessorFacts::Now3DEx},
                        {3, 31, ProcessorFacts::Now3D},
                        {3, 29, ProcessorFacts::Bits64}};
        for (const auto& bit : extended) {
            if (((bit.reg == 3 ? d : c) >> bit.bit) & 1) {
                p.features |= bit.feature;
            }
        }
    }
    if (::IsProcessorFeaturePresent(PF_NX_ENABLED)) {
        p.features |= ProcessorFacts::DEP;
    }
    if (::IsProcessorFeaturePresent(PF_FLOATING_POINT_PRECISION_ERRATA)) {
        p.features |= ProcessorFacts::FdivBug;
    }
    // The speed comes from the first processor's registry entry, and is 0 when it cannot be read.
    p.mhz = static_cast<int>(
        RegistryNumber(L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", L"~MHz"));
    return p;
}

// A 64-bit build runs on 64-bit Windows by construction. A 32-bit build asks whether it runs under
// WOW64, and a failed query counts as 32-bit.
bool Is64BitWindows() {
#if defined(_WIN64)
    return true;
#else
    BOOL wow64 = FALSE;
    return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
#endif
}

} // namespace

CrashSystemInfo CurrentSystemFacts(const std::wstring& applicationVersion) {
    CrashSystemInfo s;
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    s.date = win32::LocaleDateTimeText(win32::DateTimeOf(now));
    s.applicationTitle = L"Torvik Updater";
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    s.applicationFile = path;
    s.applicationVersion = applicationVersion;
    s.shutdownSignal = ShutdownSignal.load();
    const OSVERSIONINFOEXW v = OsVersion();
    s.windowsName = WindowsName(v);
    s.productType = ProductType(v);
    s.major = v.dwMajorVersion;
    s.minor = v.dwMinorVersion;
    s.build = v.dwBuildNumber;
    s.servicePack = v.szCSDVersion;
    constexpr wchar_t kCurrentVersion[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    std::wstring product = RegistryText(kCurrentVersion, L"ProductName");
    // The registry's ProductName is preferred for the version line. The name derived from the
    // version numbers stands in only when ProductName is empty.
    s.windowsVersionLine =
        WindowsVersionLine(product.empty() ? s.windowsName : product, s.servicePack, s.major,
                           s.minor, s.build, Is64BitWindows());
    s.processor = Processor();
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    if (::GlobalMemoryStatusEx(&memory)) {
        s.memoryTotal = memory.ullTotalPhys;
        s.memoryFree = memory.ullAvailPhys;
    }
    s.separators = UserNumberSeparators();
    s.displayWidth = ::GetSystemMetrics(SM_CXSCREEN);
    s.displayHeight = ::GetSystemMetrics(SM_CYSCREEN);
    if (const HDC screen = ::GetDC(nullptr)) {
        s.displayBitsPerPixel = ::GetDeviceCaps(screen, BITSPIXEL);
        ::ReleaseDC(nullptr, screen);
    }
    return s;
}

} // namespace torvik::app
