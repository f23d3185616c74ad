#pragma once
#include <string>

namespace torvik {

// What the program did lately, for the crash report: the last few lines
// noted before a failure travel with its report ("AdditionalData"). Any
// thread may note a line; nothing is kept until the program sets a sink.
// A line never holds what the user typed (names, passwords, comments).
using DiagnosticSink = void (*)(const std::wstring& line);
void SetDiagnosticSink(DiagnosticSink sink);
void NoteDiagnostic(const std::wstring& line);

} // namespace torvik
