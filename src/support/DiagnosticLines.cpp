/*
 * Keeps a mutex-guarded list of recent diagnostic lines for the next crash report, dropping the
 * oldest line once the bound is passed.
 */
#include "support/DiagnosticLines.h"

#include <utility>

namespace torvik {

void DiagnosticLines::Add(std::wstring line) {
    if (line.size() > kMaxDiagnosticLineChars) {
        line.resize(kMaxDiagnosticLineChars);
    }
    const std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
    // With ten lines kept, an eleventh erases the first, so the list holds the newest ten.
    if (lines_.size() > kDiagnosticLinesSent) {
        lines_.erase(lines_.begin());
    }
}

std::vector<std::wstring> DiagnosticLines::Take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(lines_, {});
}

} // namespace torvik
