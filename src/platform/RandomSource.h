#pragma once
#include <cstddef>
#include <cstdint>

namespace torvik {

// The system's cryptographic random number generator.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Fills out with count random bytes. Throws TorvikError when the
    // system's generator fails (it does not on a working system).
    virtual void Fill(uint8_t* out, size_t count) = 0;
};

} // namespace torvik
