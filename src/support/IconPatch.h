#pragma once
#include <string>
#include <variant>

namespace torvik {

// The messages of a failed icon change.
inline constexpr wchar_t kMsgNoSetupIcon[] = L"Could not locate icon 1";
inline constexpr wchar_t kMsgNoMainIcon[] = L"Could not locate icon 2";
inline constexpr wchar_t kMsgMainIconLarger[] = L"ms_icon1.size < ms_icon2.size";
inline constexpr wchar_t kMsgIconNotFound[] = L"Could not process icon";
inline constexpr wchar_t kMsgCouldNotUpdate[] = L"Could not update file";

// Why an executable's bytes could not be given the main icon: one of the
// messages above.
struct IconPatchFailure {
    std::wstring message;
};

// The executable's bytes with the first occurrence of setupImage (an image
// of the file's first icon group, which gives the file its look) overwritten
// by mainImage, padded with zero bytes to the same length. Resource sizes
// and offsets stay as they are, so the file stays a valid executable.
// Fails when an image is empty, when mainImage is the longer one, or when
// setupImage does not occur in the file.
std::variant<std::string, IconPatchFailure>
PatchIconImage(std::string fileBytes, const std::string& setupImage, const std::string& mainImage);

} // namespace torvik
