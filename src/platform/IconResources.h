#pragma once
#include <optional>
#include <string>

namespace torvik {

// Reading the icon images an executable carries in its resources.
class IconResources {
public:
    virtual ~IconResources() = default;
    // The raw bytes of one icon image of the icon group named group in
    // exeFile: the image that suits the current display, or the one whose
    // resource id follows it by index. Nothing when the file, the group or
    // the image cannot be found. The file is not held open afterwards.
    virtual std::optional<std::string> IconImage(const std::wstring& exeFile,
                                                 const std::wstring& group, int index) const = 0;
};

} // namespace torvik
