/*
 * Reads a POST body through the library's content reader under a byte cap, either as raw bytes or
 * as form fields. For a multipart body, each part header stores the previous part through keep and
 * starts a new name, the content callback appends to the current value, and keep runs once more
 * after reading to store the last part. Any other body is read whole by ReadBody and parsed only
 * when its Content-Type is URL-encoded. Parts are added before the URL's query fields, and query
 * fields before a URL-encoded body's fields.
 */
#include "server/RequestBody.h"

#include <httplib.h>

namespace torvik::server {

std::optional<std::string> ReadBody(const httplib::ContentReader& read, size_t maxBytes) {
    std::string body;
    const bool whole = read([&](const char* data, size_t length) {
        // Written as a subtraction so that body.size() + length cannot overflow, and body never
        // grows past maxBytes, so the subtraction cannot wrap. With maxBytes 10 and 8 bytes held,
        // a 3-byte chunk gives 3 > 2, stops the read, and the result is nothing.
        if (length > maxBytes - body.size()) {
            return false;
        }
        body.append(data, length);
        return true;
    });
    if (!whole) {
        return std::nullopt;
    }
    return body;
}

std::optional<FormFields> ReadFormFields(const httplib::Request& request,
                                         const httplib::ContentReader& read, size_t maxBytes) {
    FormFields fields;
    if (request.is_multipart_form_data()) {
        // Counts the bytes of every part, so the cap bounds all values together rather than each
        // part.
        size_t total = 0;
        std::string name, value;
        // Stays false until the first part header, so the keep call made there stores no field
        // with an empty name.
        bool named = false;
        const auto keep = [&] {
            if (named) {
                fields.emplace(std::move(name), std::move(value));
            }
            name.clear();
            value.clear();
        };
        const bool whole = read(
            [&](const httplib::MultipartFormData& part) {
                keep();
                name = part.name;
                named = true;
                return true;
            },
            [&](const char* data, size_t length) {
                if (length > maxBytes - total) {
                    return false;
                }
                total += length;
                value.append(data, length);
                return true;
            });
        if (!whole) {
            return std::nullopt;
        }
        keep();
    } else {
        std::optional<std::string> body = ReadBody(read, maxBytes);
        if (!body) {
            return std::nullopt;
        }
        httplib::Params bodyFields;
        // A body of another content type is still read, which keeps the cap, but its bytes are
        // dropped.
        if (request.get_header_value("Content-Type")
                .starts_with("application/x-www-form-urlencoded")) {
            httplib::detail::parse_query_text(*body, bodyFields);
        }
        for (const auto& [name, value] : request.params) {
            fields.emplace(name, value);
        }
        for (auto& [name, value] : bodyFields) {
            fields.emplace(name, std::move(value));
        }
        return fields;
    }
    for (const auto& [name, value] : request.params) {
        fields.emplace(name, value);
    }
    return fields;
}

} // namespace torvik::server
