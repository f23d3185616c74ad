#include "platform/win32/Win32StackWalker.h"

#include <dbghelp.h>

#include <algorithm>
#include <array>
#include <mutex>

#include "platform/win32/UniqueHandle.h"

namespace torvik::win32 {
namespace {

// Deep enough for any report: the report keeps fewer frames.
constexpr int kMaxFrames = 128;

std::mutex& DbgHelpLock() {
    static std::mutex lock;
    return lock;
}

// Set while this thread holds the library's lock: a failure raised inside
// the walker must not ask for the lock again.
thread_local bool tHoldsDbgHelp = false;

class DbgHelpHold {
public:
    DbgHelpHold() : lock_(DbgHelpLock()) { tHoldsDbgHelp = true; }
    ~DbgHelpHold() { tHoldsDbgHelp = false; }
    DbgHelpHold(const DbgHelpHold&) = delete;
    DbgHelpHold& operator=(const DbgHelpHold&) = delete;

private:
    std::lock_guard<std::mutex> lock_;
};

// Loads symbols on demand for every module of the process, once.
void InitializeSymbols() {
    static const bool initialized = [] {
        SymSetOptions(SymGetOptions() | SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES | SYMOPT_UNDNAME |
                      SYMOPT_FAIL_CRITICAL_ERRORS);
        return SymInitializeW(GetCurrentProcess(), nullptr, TRUE) != FALSE;
    }();
    (void)initialized;
}

std::wstring FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Module, offset and, where known, symbol and line of a code address.
StackFrame DescribeAddress(uint64_t address) {
    StackFrame frame;
    frame.address = address;
    HMODULE module = nullptr;
    // A null address would name the executable itself.
    if (address != 0 &&
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(address)), &module)) {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(module, path, MAX_PATH);
        frame.module = FileNameOf(path);
        frame.moduleOffset = address - reinterpret_cast<uintptr_t>(module);
    }
    alignas(SYMBOL_INFOW) char buffer[sizeof(SYMBOL_INFOW) + 256 * sizeof(wchar_t)] = {};
    auto* symbol = reinterpret_cast<SYMBOL_INFOW*>(buffer);
    symbol->SizeOfStruct = sizeof(SYMBOL_INFOW);
    symbol->MaxNameLen = 255;
    DWORD64 displacement = 0;
    if (SymFromAddrW(GetCurrentProcess(), address, &displacement, symbol)) {
        frame.function = symbol->Name;
    }
    IMAGEHLP_LINEW64 line = {};
    line.SizeOfStruct = sizeof(line);
    DWORD lineDisplacement = 0;
    if (SymGetLineFromAddrW64(GetCurrentProcess(), address, &lineDisplacement, &line)) {
        frame.file = FileNameOf(line.FileName ? line.FileName : L"");
        frame.line = static_cast<int>(line.LineNumber);
    }
    return frame;
}

// The code addresses of a stack, into storage given beforehand: while
// another thread is held, this must not allocate, since the held thread may
// own the heap's lock. The count of addresses.
using Addresses = std::array<uint64_t, kMaxFrames>;
size_t WalkAddresses(HANDLE thread, CONTEXT context, int skip, uint64_t* out, size_t capacity) {
    STACKFRAME64 frame = {};
#if defined(_M_IX86) || defined(__i386__)
    constexpr DWORD kMachine = IMAGE_FILE_MACHINE_I386;
    frame.AddrPC.Offset = context.Eip;
    frame.AddrFrame.Offset = context.Ebp;
    frame.AddrStack.Offset = context.Esp;
#else
    constexpr DWORD kMachine = IMAGE_FILE_MACHINE_AMD64;
    frame.AddrPC.Offset = context.Rip;
    frame.AddrFrame.Offset = context.Rbp;
    frame.AddrStack.Offset = context.Rsp;
#endif
    frame.AddrPC.Mode = AddrModeFlat;
    frame.AddrFrame.Mode = AddrModeFlat;
    frame.AddrStack.Mode = AddrModeFlat;
    size_t count = 0;
    for (int i = 0; count < capacity; ++i) {
        if (!StackWalk64(kMachine, GetCurrentProcess(), thread, &frame, &context, nullptr,
                         SymFunctionTableAccess64, SymGetModuleBase64, nullptr) ||
            frame.AddrPC.Offset == 0) {
            break;
        }
        if (i >= skip) {
            out[count++] = frame.AddrPC.Offset;
        }
    }
    return count;
}

// Called with the library's lock held.
std::vector<StackFrame> Described(const uint64_t* addresses, size_t count) {
    std::vector<StackFrame> frames;
    for (size_t i = 0; i < count; ++i) {
        frames.push_back(DescribeAddress(addresses[i]));
    }
    return frames;
}

} // namespace

std::vector<StackFrame> Win32StackWalker::StackOfContext(HANDLE thread, const CONTEXT& context) {
    const DbgHelpHold hold;
    InitializeSymbols();
    Addresses addresses;
    return Described(addresses.data(),
                     WalkAddresses(thread, context, 0, addresses.data(), addresses.size()));
}

std::vector<StackFrame> Win32StackWalker::CurrentStack(int skip) {
    Addresses addresses;
    // The walk starts in CurrentAddresses: it leaves itself out, this
    // function's frame is the one more.
    return Describe(addresses.data(),
                    CurrentAddresses(skip + 1, addresses.data(), addresses.size()));
}

size_t Win32StackWalker::CurrentAddresses(int skip, uint64_t* out, size_t capacity) {
    if (tHoldsDbgHelp) {
        return 0;
    }
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_FULL;
    RtlCaptureContext(&context);
    const DbgHelpHold hold;
    InitializeSymbols();
    // The walk starts in this function: it is left out with the frames asked.
    return WalkAddresses(GetCurrentThread(), context, skip + 1, out, capacity);
}

size_t Win32StackWalker::ChainAddresses(int skip, uint64_t* out, size_t capacity) {
    // Older systems take at most 62 frames, skipped ones included.
    void* frames[kMaxChainFrames] = {};
    const DWORD wanted = static_cast<DWORD>(
        std::min(capacity, kMaxChainFrames - std::min<size_t>(kMaxChainFrames, skip + 1)));
    const WORD count =
        RtlCaptureStackBackTrace(static_cast<DWORD>(skip + 1), wanted, frames, nullptr);
    // The chain may end in a null return address: the walk ends there.
    size_t kept = 0;
    while (kept < count && frames[kept] != nullptr) {
        out[kept] = reinterpret_cast<uintptr_t>(frames[kept]);
        ++kept;
    }
    return kept;
}

std::vector<StackFrame> Win32StackWalker::Describe(const uint64_t* addresses, size_t count) {
    if (count == 0 || tHoldsDbgHelp) {
        return {};
    }
    const DbgHelpHold hold;
    InitializeSymbols();
    return Described(addresses, count);
}

std::optional<std::vector<StackFrame>> Win32StackWalker::StackOfThread(uint32_t threadId) {
    if (threadId == GetCurrentThreadId()) {
        return std::nullopt; // a thread cannot hold itself
    }
    const UniqueKernelHandle thread(OpenThread(
        THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, threadId));
    if (!thread) {
        return std::nullopt;
    }
    const DbgHelpHold hold;
    InitializeSymbols();
    Addresses addresses;
    if (SuspendThread(thread.get()) == static_cast<DWORD>(-1)) {
        return std::nullopt;
    }
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_FULL;
    const bool held = GetThreadContext(thread.get(), &context) != FALSE;
    const size_t count =
        held ? WalkAddresses(thread.get(), context, 0, addresses.data(), addresses.size()) : 0;
    ResumeThread(thread.get());
    if (!held) {
        return std::nullopt;
    }
    return Described(addresses.data(), count);
}

} // namespace torvik::win32
