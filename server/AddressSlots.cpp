/*
 * Counts slots per AddressKey under one mutex: Enter raises a key's count up to perAddress_, Leave
 * lowers it and drops the key at zero, Held reads it.
 */
#include "server/AddressSlots.h"

#include "server/ClientAddress.h"

namespace torvik::server {

bool AddressSlots::Enter(const std::string& address) {
    const std::string key = AddressKey(address);
    const std::lock_guard lock(mutex_);
    const auto found = held_.find(key);
    if (found == held_.end()) {
        // A limit of zero refuses every address.
        if (perAddress_ == 0) {
            return false;
        }
        held_.emplace(key, 1);
        return true;
    }
    if (found->second >= perAddress_) {
        return false;
    }
    ++found->second;
    return true;
}

void AddressSlots::Leave(const std::string& address) {
    const std::string key = AddressKey(address);
    const std::lock_guard lock(mutex_);
    const auto found = held_.find(key);
    // A Leave for an address holding nothing changes nothing.
    if (found != held_.end() && --found->second == 0) {
        held_.erase(found);
    }
}

size_t AddressSlots::Held(const std::string& address) const {
    const std::string key = AddressKey(address);
    const std::lock_guard lock(mutex_);
    const auto found = held_.find(key);
    return found == held_.end() ? 0 : found->second;
}

} // namespace torvik::server
