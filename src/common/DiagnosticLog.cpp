/*
 * Keeps one process-wide sink pointer in an atomic, so any thread may set it or note lines through
 * it without a lock.
 */
#include "common/DiagnosticLog.h"

#include <atomic>

namespace torvik {
namespace {

std::atomic<DiagnosticSink> diagnosticSink{nullptr};

} // namespace

void SetDiagnosticSink(DiagnosticSink sink) {
    diagnosticSink = sink;
}

void NoteDiagnostic(const std::wstring& line) {
    if (const DiagnosticSink sink = diagnosticSink.load()) {
        sink(line);
    }
}

} // namespace torvik
