#pragma once
#include "platform/RandomSource.h"

namespace torvik {

// getrandom(2): the kernel's generator, the same source as /dev/urandom.
class PosixRandomSource : public RandomSource {
public:
    void Fill(uint8_t* out, size_t count) override;
};

} // namespace torvik
