#pragma once
#include <string>

namespace torvik {

// The command lines the shell operations start, built apart from starting
// them so that their exact text can be checked.

// One pair of double quotes around the whole text removed (only when the
// first and the last character are both double quotes).
std::wstring StripEnclosingQuotes(const std::wstring& text);

// Explorer showing a folder: explorer.exe "folder".
std::wstring ExplorerFolderCommand(const std::wstring& folder);
// Explorer showing a file's folder with the file selected.
std::wstring ExplorerSelectCommand(const std::wstring& file);

// A hidden command process that waits delaySeconds, deletes file and then
// removes its folder (folder ending in a backslash) when that is empty.
// vistaOrLater: wait with "choice" (seconds); before Vista "ping" of an
// address that does not answer (milliseconds).
std::wstring DelayedDeleteCommand(const std::wstring& file, int delaySeconds, bool vistaOrLater);

} // namespace torvik
