#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torvik {

// One frame of a stack as the stack walker found it. Function, file and line
// are known only where the executable carries symbols.
struct StackFrame {
    uint64_t address = 0;
    std::wstring module; // file name of the module holding the address; empty when none
    uint64_t moduleOffset = 0;
    std::wstring function;
    std::wstring file;
    int line = 0;
};

// Walks the stacks of the program's threads.
class StackWalker {
public:
    virtual ~StackWalker() = default;
    // The calling thread's stack, innermost first, without the walker's own
    // frames and skip more.
    virtual std::vector<StackFrame> CurrentStack(int skip) = 0;
    // Another thread's stack at this moment (the thread is held while it is
    // read); nothing when the thread cannot be opened or held, for example
    // when it has ended, or when it is the calling thread.
    virtual std::optional<std::vector<StackFrame>> StackOfThread(uint32_t threadId) = 0;
};

} // namespace torvik
