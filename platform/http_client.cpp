#include "platform/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/format.h"

namespace ombrel::platform {

namespace {

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Collects the body in blocks that are filled and never grown, so a body held
// in memory costs its own size and no more: a growing string would copy itself
// into one twice its size, doubling the peak for a body near the limit.
struct BodySink {
    static constexpr std::size_t kBlockBytes = std::size_t{1024} * 1024;

    CURL* handle = nullptr;
    std::size_t limit = 0;
    std::size_t size = 0;
    std::vector<std::string> blocks;
    bool over_limit = false;

    void append(const char* data, std::size_t bytes) {
        if (blocks.empty()) {
            // The first block takes the whole announced length, so a body of
            // known size lands in one piece.
            curl_off_t length = -1;
            std::size_t first = kBlockBytes;
            if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0 &&
                static_cast<std::size_t>(length) <= limit)
                first = static_cast<std::size_t>(length);
            start_block(first);
        }
        while (bytes > 0) {
            std::string& block = blocks.back();
            const std::size_t room = block.capacity() - block.size();
            if (room == 0) {
                start_block(kBlockBytes);
                continue;
            }
            const std::size_t taken = bytes < room ? bytes : room;
            block.append(data, taken);
            data += taken;
            bytes -= taken;
        }
    }

    // The body in one string, releasing each block once it is copied.
    std::string take() {
        if (blocks.size() == 1) return std::move(blocks.front());
        std::string body;
        body.reserve(size);
        for (std::string& block : blocks) {
            body += block;
            std::string().swap(block);
        }
        return body;
    }

private:
    void start_block(std::size_t capacity) {
        blocks.emplace_back();
        blocks.back().reserve(capacity);
    }
};

std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const std::size_t bytes = size * count;
    if (bytes > sink->limit - sink->size) {
        sink->over_limit = true;
        return 0;  // makes curl abort the transfer
    }
    sink->append(data, bytes);
    sink->size += bytes;
    return bytes;
}

bool is_redirect_status(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool has_line_break_or_nul(const std::string& text) {
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

std::string limit_error(std::size_t limit) {
    return format_message("response body exceeds the limit of {} bytes", limit);
}

}  // namespace

Result<HttpResponse> http_get(const HttpRequest& request) {
    init_curl_once();

    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto append_header = [&headers](const std::string& line) {
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (grown == nullptr) return false;
        static_cast<void>(headers.release());  // the grown list now owns the old nodes
        headers.reset(grown);
        return true;
    };
    // curl adds "Accept: */*" unless told to drop it.
    if (!append_header("Accept:")) return make_error("out of memory");
    for (const auto& [name, value] : request.headers) {
        // A line break in a field would let the value smuggle in further headers.
        if (has_line_break_or_nul(name) || has_line_break_or_nul(value))
            return make_error(format_message("header {} holds a line break or NUL character", name));
        // "name:" with nothing after it would remove the header; "name;" sends it empty.
        std::string line = name;
        line += value.empty() ? ";" : ": ";
        line += value;
        if (!append_header(line)) return make_error("out of memory");
    }

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return make_error("failed to create an HTTP transfer handle");
    CURL* h = easy.get();

    char detail[CURL_ERROR_SIZE] = {};
    BodySink sink;
    sink.handle = h;
    sink.limit = request.max_body_bytes;

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 100L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(h, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.ca_file.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, request.connect_timeout_seconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, request.low_speed_limit_bytes);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, request.low_speed_time_seconds);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body_bytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);

    const CURLcode code = curl_easy_perform(h);
    if (sink.over_limit || code == CURLE_FILESIZE_EXCEEDED) return make_error(limit_error(sink.limit));
    if (code != CURLE_OK) {
        std::string text = curl_easy_strerror(code);
        if (detail[0] != '\0') text += format_message(": {}", static_cast<const char*>(detail));
        return make_error(std::move(text));
    }

    HttpResponse response;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    if (is_redirect_status(response.status))
        return make_error(format_message("redirect with HTTP status {} has no Location header", response.status));
    response.body = sink.take();
    return response;
}

}  // namespace ombrel::platform
