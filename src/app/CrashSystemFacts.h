#pragma once
#include <string>

#include "support/ExceptionReport.h"

namespace torvik::app {

// The system block of a crash report from the running system: Windows
// version and edition, processor (CPUID), memory, screen, the locale's
// number separators, the current date in the user's format, and whether
// ShutdownSignal is raised (the main window is closing).
CrashSystemInfo CurrentSystemFacts(const std::wstring& applicationVersion);

} // namespace torvik::app
