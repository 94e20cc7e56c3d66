#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http_client.h"

// http_get for both HTTP clients, on top of each one's http_get_streamed.
namespace ombrel::platform {

namespace {

// Gathers the body in blocks that are filled and never grown, so a body held
// in memory costs its own size and no more: a growing string would copy itself
// into one twice its size, doubling the peak for a body near the limit.
class MemoryReceiver : public HttpBodyReceiver {
public:
    static constexpr std::size_t kBlockBytes = std::size_t{1024} * 1024;

    Status start(const HttpAnswerHead& head) override {
        status_ = head.status;
        // The first block takes the whole announced length, so a body of known size lands in one piece.
        if (head.content_length && *head.content_length > 0) first_block_ = *head.content_length;
        return {};
    }

    Status append(std::string_view bytes) override {
        if (blocks_.empty()) start_block(first_block_);
        while (!bytes.empty()) {
            std::string& block = blocks_.back();
            const std::size_t room = block.capacity() - block.size();
            if (room == 0) {
                start_block(kBlockBytes);
                continue;
            }
            const std::size_t taken = bytes.size() < room ? bytes.size() : room;
            block.append(bytes.data(), taken);
            bytes.remove_prefix(taken);
            size_ += taken;
        }
        return {};
    }

    // The answer with its body in one string, releasing each block once it is copied.
    HttpResponse take() {
        HttpResponse response;
        response.status = status_;
        if (blocks_.size() == 1) {
            response.body = std::move(blocks_.front());
            return response;
        }
        response.body.reserve(size_);
        for (std::string& block : blocks_) {
            response.body += block;
            std::string().swap(block);
        }
        return response;
    }

private:
    void start_block(std::size_t capacity) {
        blocks_.emplace_back();
        blocks_.back().reserve(capacity);
    }

    long status_ = 0;
    std::size_t first_block_ = kBlockBytes;
    std::size_t size_ = 0;
    std::vector<std::string> blocks_;
};

}  // namespace

Result<HttpResponse> http_get(const HttpRequest& request) {
    MemoryReceiver receiver;
    auto status = http_get_streamed(request, receiver);
    if (!status) return status.error_record();
    return receiver.take();
}

}  // namespace ombrel::platform
