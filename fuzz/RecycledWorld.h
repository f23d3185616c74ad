// A service with its database is slow to build (the schema, the views), far
// slower than one input runs through it: targets keep one and build a fresh
// one after a number of inputs, so that the state inputs leave behind stays
// small and what an input finds still reproduces on a fresh database in
// most cases.
#pragma once
#include <cstddef>
#include <memory>

namespace torvik::fuzz {

template <typename World, size_t InputsPerWorld> World& RecycledWorld() {
    static std::unique_ptr<World> world;
    static size_t inputs = 0;
    if (!world || ++inputs % InputsPerWorld == 0) {
        world.reset(); // the old database goes before the new one is built
        world = std::make_unique<World>();
    }
    return *world;
}

} // namespace torvik::fuzz
