#pragma once
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "server/AddressWindows.h"

namespace torvik::server {

struct ReceiverLimits {
    // What one client address may have stored within one window. A program
    // that crashes in a loop sends a report per exception; a person sends
    // a few messages at most.
    size_t crashReportsPerAddress = 10;
    size_t feedbackPerAddress = 5;
    std::chrono::seconds window{3600};
    // What the storage keeps of each in all: storing one more drops the
    // oldest (Storage::SaveCrashReport, SaveFeedback).
    size_t crashReportsKept = 10'000;
    size_t feedbackKept = 10'000;
    // The addresses followed at once (AddressWindows).
    size_t addresses = 100'000;
};

// Bounds how many crash reports and feedback messages each client address
// may have stored per window, so that no one can fill the storage with
// them or rotate everyone else's out. Safe to use from several threads.
class ReceiverQuota {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    ReceiverQuota(ReceiverLimits limits, Clock clock);

    // Whether client may have one more stored now: nothing when it may
    // (it is then counted), else why not, as the client is shown it.
    std::optional<std::string> TakeCrashReport(const std::string& client);
    std::optional<std::string> TakeFeedback(const std::string& client);

    const ReceiverLimits& Limits() const { return limits_; }

private:
    ReceiverLimits limits_;
    AddressWindows<size_t> crashReports_;
    AddressWindows<size_t> feedback_;
};

} // namespace torvik::server
