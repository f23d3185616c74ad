#pragma once
#include <string>

#include "support/ExceptionReport.h"

namespace torvik::app {

// The system block of a crash report from the running system: Windows
// version and edition, processor (CPUID), memory, screen, the locale's
// number separators and the current date in the user's format.
CrashSystemInfo CurrentSystemFacts(const std::wstring& applicationVersion);

} // namespace torvik::app
