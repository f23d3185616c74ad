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
};

} // namespace torvik::win32
