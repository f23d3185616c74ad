#pragma once
#include <windows.h>

#include "platform/StackWalker.h"

namespace torvik::win32 {

// Stacks through the debug help library: the calling thread's from its own
// context, another thread's while it is suspended. Every frame gets its
// module and offset; function, file and line where the module's symbols
// (the export table, or debug information) tell them. The library is not
// safe for two threads at once: every use of it takes one process-wide lock.
class Win32StackWalker : public StackWalker {
public:
    std::vector<StackFrame> CurrentStack(int skip) override;
    std::optional<std::vector<StackFrame>> StackOfThread(uint32_t threadId) override;

    // The stack a context describes, for the stack recorded when an
    // exception is raised (the context of the exception record).
    static std::vector<StackFrame> StackOfContext(HANDLE thread, const CONTEXT& context);

    // The code addresses of the calling thread's stack, innermost first,
    // without this function's frame and skip more, into out (at most
    // capacity of them); the count. 0 when the calling thread is inside the
    // walker already (a failure raised within it).
    static size_t CurrentAddresses(int skip, uint64_t* out, size_t capacity);
    // The same along the chain of frame pointers only (the system's
    // RtlCaptureStackBackTrace): microseconds where a full walk takes
    // milliseconds, no lock, nothing allocated, so that every throw may
    // record its stack. At most kMaxChainFrames.
    static constexpr size_t kMaxChainFrames = 62;
    static size_t ChainAddresses(int skip, uint64_t* out, size_t capacity);
    // The frames of addresses taken earlier (their modules still loaded).
    static std::vector<StackFrame> Describe(const uint64_t* addresses, size_t count);
};

} // namespace torvik::win32
