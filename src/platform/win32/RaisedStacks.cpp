#include "platform/win32/RaisedStacks.h"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <exception>
#include <type_traits>
#include <typeinfo>

#include "platform/win32/Win32StackWalker.h"

namespace torvik::win32 {
namespace {

// Nearly as many frames as a report keeps.
constexpr size_t kRecordedFrames = Win32StackWalker::kMaxChainFrames;

// The calling thread's last throw. Plain data, written without allocating:
// the runtime is about to unwind.
struct ThrowRecord {
    const void* object = nullptr;
    const std::type_info* type = nullptr;
    uint64_t address = 0;
    size_t count = 0;
    std::array<uint64_t, kRecordedFrames> addresses{};
};
// Trivially destructible, as every thread_local of the program (see
// ForThisWorker).
static_assert(std::is_trivially_destructible_v<ThrowRecord>);
thread_local ThrowRecord tLastThrow;

// The address of the exception being handled, where the language lets it
// be seen (a class derived from std::exception); nullptr otherwise.
const void* CurrentExceptionObject() {
    const std::exception_ptr current = std::current_exception();
    if (!current) {
        return nullptr;
    }
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        // Caught by reference: the thrown object itself, not a copy.
        return &e;
    } catch (...) {
        return nullptr;
    }
}

// The walk begins in this wrapper, and a walk along the frame pointers
// steps over a frame that keeps none: the stack is made to begin at the
// raising function, whose return address the wrapper knows for certain.
void StartAtThrow(ThrowRecord& record) {
    auto& addresses = record.addresses;
    const size_t kept = record.count;
    size_t first = 0;
    while (first < kept && first < 3 && addresses[first] != record.address) {
        ++first;
    }
    if (first < kept && addresses[first] == record.address) {
        std::copy(addresses.begin() + first, addresses.begin() + kept, addresses.begin());
        record.count = kept - first;
        return;
    }
    // Not found: the raising function's address in place of the wrapper's frame.
    if (kept == 0) {
        record.count = 1;
    }
    addresses[0] = record.address;
}

} // namespace

std::optional<RaisedStack> RaisedStackOfCurrentException() {
    const ThrowRecord& last = tLastThrow;
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type == nullptr || last.type == nullptr || *type != *last.type) {
        return std::nullopt;
    }
    // Of a std::exception the object tells; of anything else the type only.
    const void* object = CurrentExceptionObject();
    if (object != nullptr && object != last.object) {
        return std::nullopt;
    }
    return RaisedStack{last.address, Win32StackWalker::Describe(last.addresses.data(), last.count)};
}

} // namespace torvik::win32

// The runtime's throw, wrapped at link time (-Wl,--wrap=__cxa_throw): this
// compiler's exceptions unwind through the runtime alone, with no system
// exception a vectored handler could see, so the throw itself records.
extern "C" {
[[noreturn]] void __real___cxa_throw(void* object, std::type_info* type, void (*destructor)(void*));

[[noreturn]] void __wrap___cxa_throw(void* object, std::type_info* type,
                                     void (*destructor)(void*)) {
    auto& last = torvik::win32::tLastThrow;
    last.object = object;
    last.type = type;
    last.address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    last.count = torvik::win32::Win32StackWalker::ChainAddresses(0, last.addresses.data(),
                                                                 last.addresses.size());
    torvik::win32::StartAtThrow(last);
    __real___cxa_throw(object, type, destructor);
}
}
