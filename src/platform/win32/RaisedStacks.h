#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/StackWalker.h"

namespace torvik::win32 {

// Every C++ throw of the program records, on the throwing thread, the
// stack where it was raised: by the time a failure is caught and reported,
// the frames that raised it are gone. The program's executables link with
// the wrapper of the runtime's throw (torvik_win32 adds the link options).

// Where the exception being handled was raised.
struct RaisedStack {
    uint64_t address = 0;           // the code address of the throw
    std::vector<StackFrame> frames; // innermost first: the raising function
};

// The stack recorded for the exception being handled on this thread; call
// it inside a catch block. Nothing when that exception was not the last one
// thrown on this thread (thrown by code outside the program, or another
// throw came since), so that no other failure's stack is reported.
std::optional<RaisedStack> RaisedStackOfCurrentException();

} // namespace torvik::win32
