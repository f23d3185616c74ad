#pragma once
#include <cstddef>
#include <optional>

#include "server/FormFields.h"

namespace httplib {
struct Request;
class ContentReader;
} // namespace httplib

namespace torvik::server {

// The form fields of a POST request, read through the request's content
// reader: the parts of a multipart body, the URL's query fields, and the
// fields of a URL-encoded body, the first of a name winning in that order.
// Nothing when the body grows past maxBytes, however it is sent: the
// library checks a Content-Length itself but reads a chunked body whole, so
// every body the service takes is read here, and reading stops at the cap.
std::optional<FormFields> ReadFormFields(const httplib::Request& request,
                                         const httplib::ContentReader& read, size_t maxBytes);

// The bytes of a POST body, under the same cap.
std::optional<std::string> ReadBody(const httplib::ContentReader& read, size_t maxBytes);

} // namespace torvik::server
