#pragma once
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace torvik::server {

// How many of something each client address holds at once (its open
// connections, its checks under way), up to a limit per address. Counted
// by AddressKey. Safe to use from several threads.
class AddressSlots {
public:
    explicit AddressSlots(size_t perAddress) : perAddress_(perAddress) {}

    // Takes one of the address's slots; false when it holds them all.
    bool Enter(const std::string& address);
    void Leave(const std::string& address);
    size_t Held(const std::string& address) const;

    // One slot for as long as it lives, when there was one free.
    class Slot {
    public:
        Slot(AddressSlots& slots, std::string address)
            : slots_(slots), address_(std::move(address)), held_(slots.Enter(address_)) {}
        ~Slot() {
            if (held_) {
                slots_.Leave(address_);
            }
        }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        explicit operator bool() const { return held_; }

    private:
        AddressSlots& slots_;
        std::string address_;
        bool held_;
    };

private:
    size_t perAddress_;
    mutable std::mutex mutex_;
    std::map<std::string, size_t> held_; // per AddressKey; no zero counts
};

} // namespace torvik::server
