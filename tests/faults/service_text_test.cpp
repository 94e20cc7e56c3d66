// What the service sends must not forge or garble log lines: names holding
// control characters are refused, and error texts that echo the service's
// bytes are quoted when they hold such characters.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "tests/faults/fault_fixture.h"
#include "wallpaper/wallpaper_updater.h"

namespace ombrel::testing {
namespace {

bool fits_one_log_line(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

using ServiceTextTest = UpdateFaultTest;

TEST_F(ServiceTextTest, ControlCharactersFromTheServiceNeverReachALogLineRaw) {
    struct Case {
        const char* what;
        std::string answer;  // the service's whole answer body
        std::string error;   // empty: only checked to fit one line
    };
    const std::string pic = service_->url("/pic");
    auto answer = [&](const std::string& name) { return nlohmann::json{{"file_name", name}, {"url", pic}}.dump(); };
    auto refused = [](const std::string& shown) {
        return "refused wallpaper file name " + shown + ": it holds a control character";
    };
    const Case cases[] = {
        {"forged log line", answer("x.jpg\nERROR - forged"), refused(R"("x.jpg\nERROR - forged")")},
        {"terminal escape", answer("\x1b]0;title\x07.jpg"), refused(R"("\x1b]0;title\x07.jpg")")},
        {"DEL", answer("a\x7f.jpg"), refused(R"("a\x7f.jpg")")},
        {"DEL echoed by the reader", "{\"file_name\": tru\x7f}",
         R"("parse error at line 1, column 18: syntax error while parsing value - invalid literal; last read: '\"file_name\": tru\u{7f}'")"},
        {"line break in the URL", nlohmann::json{{"file_name", "u.jpg"}, {"url", pic + "\nERROR - forged"}}.dump(), ""},
    };
    service_->set_route("/pic", {{"body", "picture"}});
    for (const Download download : {Download::unless_stored, Download::forced}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (download == Download::forced ? ", forced" : ""));
            serve_answer(c.answer);
            CapturedStderr log;
            auto done = update(download, RefreshMode::global);
            ASSERT_FALSE(done.ok());
            if (!c.error.empty()) {
                EXPECT_EQ(done.error(), c.error);
            }
            EXPECT_TRUE(fits_one_log_line(done.error())) << done.error();
            EXPECT_EQ(log.text(), "");
        }
    }
    EXPECT_TRUE(service_->requests_for("/pic").empty());
    EXPECT_EQ(stored_names(), std::set<std::string>{"device_uuid.txt"});
    EXPECT_EQ(setter_calls(), "");
}

}  // namespace
}  // namespace ombrel::testing
