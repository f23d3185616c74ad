/*
 * Sends the first icon of a program's executable to the service as PNG in a multipart form,
 * posting it through a request component made for this upload alone.
 */
#include "app/ProgramIconUpload.h"

#include "common/Error.h"
#include "platform/win32/IconPng.h"
#include "platform/win32/ShellIcons.h"
#include "service/IEHttp.h"
#include "service/IEHttpTransport.h"

namespace torvik {

void UploadIcon(const IconUploadItem& program, const IconUploadServices& services) {
    // A missing executable is skipped silently; an executable without an icon throws.
    if (!services.fs.FileExists(program.exeFile)) {
        return;
    }
    const win32::UniqueIcon icon = win32::FirstIconOfFile(program.exeFile);
    if (!icon) {
        throw TorvikError(L"No icon in " + program.exeFile);
    }
    const MultipartFields form =
        IconUploadRequest(services.build, services.header(), program, win32::IconToPng(icon.get()));
    // Built without dialogs or a file system; only the message pump runs while the request waits.
    TIEHttp http(TIEHttp::Services{services.internet, services.ansi, nullptr, nullptr,
                                   services.processMessages});
    IEHttpTransport transport(http);
    PostIconUpload(transport, services.serviceUrl(), form, services.screening);
}

} // namespace torvik
