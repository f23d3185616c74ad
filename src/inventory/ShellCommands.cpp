#include "inventory/ShellCommands.h"

#include "common/PathUtils.h"

namespace torvik {

std::wstring StripEnclosingQuotes(const std::wstring& text) {
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

std::wstring ExplorerFolderCommand(const std::wstring& folder) {
    return L"explorer.exe \"" + folder + L"\"";
}

std::wstring ExplorerSelectCommand(const std::wstring& file) {
    return L"explorer.exe /n,/select, \"" + file + L"\"";
}

std::wstring DelayedDeleteCommand(const std::wstring& file, int delaySeconds, bool vistaOrLater) {
    // "choice" waits for its default answer; older systems have no
    // "choice", and a ping that times out waits just as well.
    const std::wstring delay =
        vistaOrLater ? L" choice /C Y /N /D Y /T " + std::to_wstring(delaySeconds) + L"  "
                     : L" ping 1.1.1.1 -n 1 -w " + std::to_wstring(delaySeconds * 1000) + L" ";
    // Joined piece by piece: a path may itself hold text such as "{1}".
    return L"cmd.exe /C " + delay + L" > nul & del \"" + file + L"\" & rmdir \"" +
           ExtractFilePath(file) + L"\" ";
}

} // namespace torvik
