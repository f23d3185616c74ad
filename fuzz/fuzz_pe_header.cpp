// The link time stamp is read from an executable's PE header through the
// header offset at 0x3C, which the file itself sets to anything. Whatever
// the bytes: the stamp is the four bytes the offset points at (behind the
// signature, machine and section count), or 0 when any of them lies past
// the end of the file; and its date is a finite number that grows with it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "inventory/PeHeader.h"

namespace {

using namespace torvik;

// One file, "C:\a.exe", of the input's bytes; the rest of the file system
// is empty, read as the program reads it (the interface's range read).
class OneFile : public FileSystem {
public:
    explicit OneFile(std::string bytes) : bytes_(std::move(bytes)) {}
    bool FileExists(const std::wstring& path) const override { return path == kPath; }
    bool DirectoryExists(const std::wstring&) const override { return false; }
    bool ForceDirectories(const std::wstring&) override { return false; }
    std::vector<FindData> FindFiles(const std::wstring&, const std::wstring&) const override {
        return {};
    }
    std::optional<FindData> FindEntry(const std::wstring&) const override { return std::nullopt; }
    std::optional<std::string> ReadFile(const std::wstring& path) const override {
        return path == kPath ? std::optional(bytes_) : std::nullopt;
    }
    bool WriteFileAtomic(const std::wstring&, const std::string&) override { return false; }
    bool AppendToFile(const std::wstring&, const std::string&) override { return false; }
    bool CopyOneFile(const std::wstring&, const std::wstring&) override { return false; }
    bool RemoveFile(const std::wstring&) override { return false; }
    bool RemoveEmptyDirectory(const std::wstring&) override { return false; }
    bool MoveOneFile(const std::wstring&, const std::wstring&) override { return false; }
    bool ChangeCurrentDirectory(const std::wstring&) override { return false; }

    static constexpr const wchar_t* kPath = L"C:\\a.exe";

private:
    std::string bytes_;
};

uint32_t Le32(const uint8_t* at) {
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const OneFile fs(std::string(reinterpret_cast<const char*>(data), size));
    uint32_t expected = 0;
    if (size >= 0x40) {
        const uint64_t at = uint64_t{Le32(data + 0x3C)} + 8;
        if (at + 4 <= size) {
            expected = Le32(data + at);
        }
    }
    const uint32_t stamp = GetExePeTimeStamp(fs, OneFile::kPath);
    if (stamp != expected) {
        std::abort();
    }
    const double date = GetExePeDateTime(fs, OneFile::kPath);
    if (!std::isfinite(date) || (stamp > 0 && !(PeTimeStampToDateTime(stamp - 1) < date))) {
        std::abort();
    }
    return 0;
}
