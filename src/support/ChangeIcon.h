#pragma once
#include <functional>
#include <string>

#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/IconResources.h"

namespace torvik {

// The icon groups of the program's executable: the first one gives the file
// its look (the setup look), the other is the application's icon.
inline constexpr wchar_t kSetupIconGroup[] = L"AAAAICON";
inline constexpr wchar_t kMainIconGroup[] = L"MAINICON";

// Gives a copy of the program the application's icon in place of the setup
// look, one image at a time.
class IconChanger {
public:
    // wait pauses the thread for the given milliseconds between attempts to
    // replace a file that is still in use.
    IconChanger(const IconResources& resources, FileSystem& fs, Dialogs& dialogs,
                std::function<void(unsigned ms)> wait)
        : resources_(resources), fs_(fs), dialogs_(dialogs), wait_(std::move(wait)) {}

    // Overwrites the image at index of exeFile's first icon group with the
    // main icon's image at the same index. A file still in use is tried 11
    // times, a second apart. The new bytes replace the file atomically, so a
    // failure at any point leaves the file as it was. Failures show a plain
    // dialog with one of IconPatch.h's messages and leave the file alone;
    // true when the file was changed.
    bool ChangeIcon(const std::wstring& exeFile, int index) const;

private:
    const IconResources& resources_;
    FileSystem& fs_;
    Dialogs& dialogs_;
    std::function<void(unsigned ms)> wait_;
};

} // namespace torvik
