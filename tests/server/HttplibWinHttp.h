/*
 * Test adapter that implements WinHttpTransport on top of httplib::Client. Connect makes a
 * Connection that owns one client for the host and port; each OpenRequest makes a Request that
 * uses that client and the owning transport by reference, so both must outlive their requests. A
 * Request only buffers the body from Send and Write. ReceiveResponse turns the settings' header
 * text into httplib headers and sends a POST or GET. The reply is then exposed through a made-up
 * header block and a single read.
 */
#pragma once
#include <httplib.h>

#include "common/Error.h"
#include "common/Text.h"
#include "common/Utf8.h"
#include "platform/WinHttpTransport.h"

namespace torvik::server {

// The WinHTTP seam of the program's client (TWinHttpX) over a plain HTTP
// client, so that what the program sends through WinHTTP reaches the
// service natively: the request goes out whole when the reply is asked
// for. A request that gets no reply throws as a failed WinHTTP call does.
class HttplibWinHttp : public WinHttpTransport {
public:
    int requests = 0; // every request handed to the network, answered or not

    std::unique_ptr<WinHttpConnection> Connect(const WinHttpSessionSettings&,
                                               const std::wstring& host, int port) override {
        return std::make_unique<Connection>(*this, StringToUtf8(host), port);
    }

private:
    class Request : public WinHttpRequest {
    public:
        Request(HttplibWinHttp& owner, httplib::Client& client, WinHttpRequestSettings settings)
            : owner_(owner), client_(client), settings_(std::move(settings)) {}
        // Send replaces the body with the first data and ignores the declared total length; later
        // Write calls append.
        void Send(std::string_view data, uint32_t) override { body_ = data; }
        void Write(std::string_view data) override { body_ += data; }
        void ReceiveResponse() override {
            ++owner_.requests;
            httplib::Headers headers;
            // Used when the settings name no Content-Type, since httplib's Post takes the content
            // type separately from the other headers.
            std::string contentType = "text/plain";
            // Lines without a colon are skipped. Content-Type is taken out for Post, and
            // Content-Length is dropped because httplib sets it from the body; every other header
            // is passed on trimmed.
            for (const std::wstring& line : TextToLines(settings_.headers)) {
                const size_t colon = line.find(L':');
                if (colon == std::wstring::npos) {
                    continue;
                }
                const std::string name = StringToUtf8(torvik::Trim(line.substr(0, colon)));
                const std::string value = StringToUtf8(torvik::Trim(line.substr(colon + 1)));
                if (SameTextAscii(Utf8ToString(name), L"Content-Type")) {
                    contentType = value;
                } else if (!SameTextAscii(Utf8ToString(name), L"Content-Length")) {
                    headers.emplace(name, value);
                }
            }
            const std::string path = StringToUtf8(settings_.objectName);
            // Any verb other than POST is sent as a GET, without the buffered body.
            const auto result = settings_.verb == L"POST"
                                    ? client_.Post(path, headers, body_, contentType)
                                    : client_.Get(path, headers);
            if (!result) {
                throw TorvikError(L"A connection with the server could not be established");
            }
            status_ = result->status;
            reply_ = result->body;
        }
        // Only the status code comes from the server; the reason word and the UTF-8 text content
        // type are fixed whatever the server sent.
        std::wstring RawHeaders() override {
            return L"HTTP/1.1 " + std::to_wstring(status_) +
                   L" Reply\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
        }
        // The first read takes the whole reply and leaves reply_ empty, so the next read returns
        // an empty string.
        std::string ReadAvailable() override { return std::exchange(reply_, {}); }

    private:
        HttplibWinHttp& owner_;
        httplib::Client& client_;
        WinHttpRequestSettings settings_;
        std::string body_;
        int status_ = 0;
        std::string reply_;
    };

    class Connection : public WinHttpConnection {
    public:
        Connection(HttplibWinHttp& owner, const std::string& host, int port)
            : owner_(owner), client_(host, port) {
            // A 2-second connect timeout makes an unreachable service fail fast; replies get 10
            // seconds.
            client_.set_connection_timeout(2);
            client_.set_read_timeout(10);
        }
        std::unique_ptr<WinHttpRequest> OpenRequest(const WinHttpRequestSettings& s) override {
            return std::make_unique<Request>(owner_, client_, s);
        }

    private:
        HttplibWinHttp& owner_;
        // One client per connection is shared by every request opened on it.
        httplib::Client client_;
    };
};

} // namespace torvik::server
