#include "server/Inflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <new>

#include "common/Error.h"
#include "protocol/Compression.h"

namespace torvik::server {
namespace {

struct FreeDecompressor {
    void operator()(libdeflate_decompressor* d) const noexcept { libdeflate_free_decompressor(d); }
};

// libdeflate inflates into a buffer of a size given beforehand. Program
// lists at level 1 inflate to 3 to 5 times their size: the first buffer
// fits nearly all, and a stream that needs more is inflated again into
// twice the room, up to the limit.
constexpr size_t kFirstRatio = 8;
constexpr size_t kSmallestBuffer = 64 * 1024;

// libdeflate tells that a stream is refused, not always why: it reports a
// lack of room before it looks at the match that needs it, and a cut
// stream before it has written what comes before the cut. zlib's streaming
// inflate, the client's, reads in stream order, so its reason is the fault
// met first: too large only when more than the limit inflates before any
// other fault. Only refused streams pay for the second inflate.
Inflated Refused(std::string_view stream, size_t maxOutput) {
    try {
        return {Inflated::Outcome::Ok, ZlibDecompressByteString(std::string(stream), maxOutput)};
    } catch (const EDecompressedTooLarge&) {
        return {Inflated::Outcome::TooLarge, {}};
    } catch (const TorvikError&) {
        return {Inflated::Outcome::NotZlib, {}};
    }
}

} // namespace

Inflated InflateZlib(std::string_view stream, size_t maxOutput) {
    const std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor) {
        throw std::bad_alloc();
    }
    const size_t guess =
        stream.size() > maxOutput / kFirstRatio ? maxOutput : stream.size() * kFirstRatio;
    size_t room = std::min(maxOutput, std::max(kSmallestBuffer, guess));
    Inflated inflated;
    for (;;) {
        inflated.bytes.resize(room);
        size_t produced = 0;
        size_t used = 0; // asked for, so that bytes after the stream are allowed
        const libdeflate_result result =
            libdeflate_zlib_decompress_ex(decompressor.get(), stream.data(), stream.size(),
                                          inflated.bytes.data(), room, &used, &produced);
        if (result == LIBDEFLATE_SUCCESS) {
            inflated.bytes.resize(produced);
            return inflated;
        }
        if (result != LIBDEFLATE_INSUFFICIENT_SPACE || room == maxOutput) {
            return Refused(stream, maxOutput);
        }
        room = room > maxOutput / 2 ? maxOutput : room * 2;
    }
}

} // namespace torvik::server
