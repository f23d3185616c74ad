/*
 * Fills the buffer from getrandom, looping because a call may return fewer bytes than asked or be
 * interrupted.
 */
#include "platform/posix/PosixRandomSource.h"

#include <sys/random.h>

#include <cerrno>

#include "common/Error.h"

namespace torvik {

void PosixRandomSource::Fill(uint8_t* out, size_t count) {
    while (count > 0) {
        const ssize_t got = ::getrandom(out, count, 0);
        if (got < 0) {
            // When a signal interrupts the call, it is simply retried.
            if (errno == EINTR) {
                continue;
            }
            throw TorvikError(L"The system's random number generator failed.");
        }
        out += got;
        count -= static_cast<size_t>(got);
    }
}

} // namespace torvik
