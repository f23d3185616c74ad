/*
 * Sends a form as a multipart POST through the shared TIEHttp component and maps the outcome to a
 * ServiceReply: a stop gives a canceled reply, and any other failure becomes a
 * ServiceTransportError carrying the component's DWErrorX.
 */
#include "service/IEHttpTransport.h"

#include "common/Text.h"

namespace torvik {

ServiceReply IEHttpTransport::Post(const std::wstring& url, const MultipartFields& form) {
    return NotedRequest(url, form, [&] { return Send(url, form); });
}

ServiceReply IEHttpTransport::Send(const std::wstring& url, const MultipartFields& form) {
    http_.SetMultipartPOST(true);
    for (const auto& field : form.TextFields()) {
        http_.AddMultipartVarW(field.name, field.value);
    }
    for (const auto& field : form.BinaryFields()) {
        http_.AddMultipartVarBin(field.name, field.fileName, field.value);
    }
    http_.BlockingMode = false;
    http_.TimerIntervalSeconds = 1;
    try {
        http_.ExecuteUrl(url);
    } catch (const TorvikError& e) {
        // A stop also raises TorvikError, so Canceled (ErrorCode 101) is checked first to report
        // it as canceled rather than as a transport failure.
        if (http_.Canceled()) {
            return {true, {}};
        }
        throw ServiceTransportError(e.Message(), http_.DWErrorX);
    }
    if (http_.Canceled()) {
        return {true, {}};
    }
    return {false, http_.ResultSl};
}

void ScreenIEReply(const TIEHttp& http, const ScreeningHooks& hooks) {
    ScreenReply(LinesToText(http.ResultSl), hooks);
}

} // namespace torvik
