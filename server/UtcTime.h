#pragma once
#include <chrono>
#include <functional>
#include <string>

namespace torvik::server {

// The clock of the dates the service writes; tests set their own.
using Clock = std::function<std::chrono::system_clock::time_point()>;

// "yyyy-mm-dd hh:nn:ss" of a time, UTC.
std::string UtcText(std::chrono::system_clock::time_point time);

} // namespace torvik::server
