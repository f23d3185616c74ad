/*
 * Builds the opening fields of every service request. It also wraps a caller-supplied send so that
 * each request leaves exactly one diagnostic line, whether it returned, was cancelled or threw.
 * NotedRequest adds nothing to the send beyond that note and a rethrow.
 */
#include "service/ServiceTransport.h"

#include "common/DiagnosticLog.h"

namespace torvik {

MultipartFields NewServiceRequest(const std::wstring& build, const std::wstring& header,
                                  const std::wstring& mode) {
    MultipartFields form;
    form.AddText(L"build", build);
    form.AddText(L"header", header);
    form.AddText(L"mode", mode);
    return form;
}

namespace {

void NoteServiceRequest(const std::wstring& url, const MultipartFields& form,
                        const std::wstring& outcome) {
    const std::wstring page = url.substr(0, url.find_first_of(L"?#"));
    std::wstring name = page.substr(page.find_last_of(L'/') + 1);
    // A mode field replaces the page name; with several mode fields, the last one wins.
    for (const auto& field : form.TextFields()) {
        if (field.name == L"mode") {
            name = field.value;
        }
    }
    NoteDiagnostic(L"Service request " + name + L": " + outcome);
}

} // namespace

ServiceReply NotedRequest(const std::wstring& url, const MultipartFields& form,
                          const std::function<ServiceReply()>& send) {
    try {
        ServiceReply reply = send();
        NoteServiceRequest(url, form,
                           reply.cancelled ? std::wstring(L"cancelled")
                                           : std::to_wstring(reply.lines.size()) + L" reply lines");
        return reply;
    } catch (...) {
        NoteServiceRequest(url, form, L"failed: " + CurrentExceptionText());
        throw;
    }
}

} // namespace torvik
