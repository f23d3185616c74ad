// Every check uploads its program list as a zlib stream, inflated by the
// service with libdeflate; the client's inflate is zlib's. Whatever the
// bytes and the limit, the service must accept, refuse and size-limit the
// same streams as zlib does, and inflate them to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/Error.h"
#include "protocol/Compression.h"
#include "server/Inflate.h"

namespace {

using torvik::server::Inflated;

Inflated WithZlib(const std::string& stream, size_t maxOutput) {
    try {
        return {Inflated::Outcome::Ok, torvik::ZlibDecompressByteString(stream, maxOutput)};
    } catch (const torvik::EDecompressedTooLarge&) {
        return {Inflated::Outcome::TooLarge, {}};
    } catch (const torvik::TorvikError&) {
        return {Inflated::Outcome::NotZlib, {}};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    // The first two bytes: the limit, 0 to 64 KiB and the whole first
    // buffer, or a multiple of 4 KiB up to 1 MiB so that a stream can
    // outgrow the first buffer and be inflated again.
    const size_t limitField = size_t{data[0]} << 8 | data[1];
    const size_t maxOutput = limitField < 0x8000 ? limitField * 2 : (limitField - 0x8000) * 32;
    const std::string stream(reinterpret_cast<const char*>(data) + 2, size - 2);
    const Inflated service = torvik::server::InflateZlib(stream, maxOutput);
    const Inflated client = WithZlib(stream, maxOutput);
    if (service.outcome != client.outcome || service.bytes != client.bytes ||
        service.bytes.size() > maxOutput) {
        std::abort();
    }
    return 0;
}
