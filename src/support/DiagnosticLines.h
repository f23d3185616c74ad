#pragma once
#include <mutex>
#include <string>
#include <vector>

namespace torvik {

// The program's recent diagnostic lines, shared by every thread. The last
// kDiagnosticLinesSent of them travel with the next crash report, which
// empties the list; between reports the list keeps no more than that.
inline constexpr size_t kDiagnosticLinesSent = 10;
inline constexpr size_t kMaxDiagnosticLineChars = 1000;

class DiagnosticLines {
public:
    // Lines longer than kMaxDiagnosticLineChars are cut.
    void Add(std::wstring line);
    // The kept lines, oldest first; the list is empty afterwards.
    std::vector<std::wstring> Take();

private:
    std::mutex mutex_;
    std::vector<std::wstring> lines_;
};

} // namespace torvik
