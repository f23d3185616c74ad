#pragma once
#include <map>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/IconResources.h"

namespace torvik::testing {

// Icon images by group and index, found in every file that exists. The
// images are what the real reader would take out of the file's resources.
class FakeIconResources : public IconResources {
public:
    explicit FakeIconResources(const FileSystem& fs) : fs_(fs) {}
    std::map<std::pair<std::wstring, int>, std::string> images;

    std::optional<std::string> IconImage(const std::wstring& exeFile, const std::wstring& group,
                                         int index) const override {
        const auto it = images.find({group, index});
        if (!fs_.FileExists(exeFile) || it == images.end()) {
            return std::nullopt;
        }
        return it->second;
    }

private:
    const FileSystem& fs_;
};

} // namespace torvik::testing
