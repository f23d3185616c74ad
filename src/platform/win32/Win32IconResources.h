#pragma once
#include "platform/IconResources.h"

namespace torvik::win32 {

// Icon images through the resource functions, with the file loaded as data
// only (no code of it runs) and freed before the answer returns, so the
// caller may rewrite the file next.
class Win32IconResources : public IconResources {
public:
    std::optional<std::string> IconImage(const std::wstring& exeFile, const std::wstring& group,
                                         int index) const override;
};

} // namespace torvik::win32
