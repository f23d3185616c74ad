#include "platform/win32/Win32StackWalker.h"

#include <dbghelp.h>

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
StackFrame Describe(uint64_t address) {
    StackFrame frame;
    frame.address = address;
    HMODULE module = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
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
size_t WalkAddresses(HANDLE thread, CONTEXT context, int skip, Addresses& out) {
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
    for (int i = 0; count < out.size(); ++i) {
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

std::vector<StackFrame> Described(const Addresses& addresses, size_t count) {
    std::vector<StackFrame> frames;
    for (size_t i = 0; i < count; ++i) {
        frames.push_back(Describe(addresses[i]));
    }
    return frames;
}

} // namespace

std::vector<StackFrame> Win32StackWalker::StackOfContext(HANDLE thread, const CONTEXT& context) {
    const std::lock_guard lock(DbgHelpLock());
    InitializeSymbols();
    Addresses addresses;
    return Described(addresses, WalkAddresses(thread, context, 0, addresses));
}

std::vector<StackFrame> Win32StackWalker::CurrentStack(int skip) {
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_FULL;
    RtlCaptureContext(&context);
    const std::lock_guard lock(DbgHelpLock());
    InitializeSymbols();
    Addresses addresses;
    // The walk starts in this function: it is left out with the frames asked.
    return Described(addresses, WalkAddresses(GetCurrentThread(), context, skip + 1, addresses));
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
    const std::lock_guard lock(DbgHelpLock());
    InitializeSymbols();
    Addresses addresses;
    if (SuspendThread(thread.get()) == static_cast<DWORD>(-1)) {
        return std::nullopt;
    }
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_FULL;
    const bool held = GetThreadContext(thread.get(), &context) != FALSE;
    const size_t count = held ? WalkAddresses(thread.get(), context, 0, addresses) : 0;
    ResumeThread(thread.get());
    if (!held) {
        return std::nullopt;
    }
    return Described(addresses, count);
}

} // namespace torvik::win32
