#pragma once

// Shared set-up for tests that drive the real client end to end: its own HOME, a
// fake `osascript` first on its PATH that records every call, and the local test
// service on the port the client was built for.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "state/refresh_mode.h"
#include "tests/support/client_process.h"
#include "tests/support/fake_program.h"
#include "tests/support/test_env.h"
#include "tests/support/test_pictures.h"
#include "tests/support/test_service.h"
#include "tray_app/menu_items.h"

namespace ombrel::testing {

inline const std::string kCheckMark = " \u2713";

inline bool marked(const PrintedItem& item) {
    return item.label.size() >= kCheckMark.size() &&
           item.label.compare(item.label.size() - kCheckMark.size(), kCheckMark.size(), kCheckMark) == 0;
}

// The ids of the items of `menu` that carry the check mark, in menu order.
inline std::vector<std::string> marked_ids(const PrintedMenu& menu) {
    std::vector<std::string> ids;
    for (const auto& item : menu)
        if (marked(item)) ids.push_back(item.id);
    return ids;
}

inline bool starts_with(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The id of the menu item that chooses `mode`.
inline std::string refresh_mode_item_id(RefreshMode mode) {
    for (const MenuItemRow& item : menu_items())
        if (item.mode == mode) return std::string(item.id);
    return {};
}

// The feed-specific values the fixture serves.
struct Feed {
    RefreshMode mode;
    std::string id;            // menu id
    std::string text;          // text form in config.json and log lines
    std::string service_path;  // path asked of the service
    std::string file_name;     // picture named by the service
    std::string picture;       // the picture's bytes, a whole PNG
    std::string failure_log;   // dispatcher's prefix for a failed command
};

inline const Feed kChina{RefreshMode::china,
                         refresh_mode_item_id(RefreshMode::china),
                         "china",
                         "/zh-cn/today",
                         "china-2024-05-01.jpg",
                         whole_png("china picture bytes"),
                         "ERROR - Failed to handle China refresh mode: "};
inline const Feed kGlobal{RefreshMode::global,
                          refresh_mode_item_id(RefreshMode::global),
                          "global",
                          "/today",
                          "global 2024-05-01.jpg",
                          whole_png("global picture bytes"),
                          "ERROR - Failed to handle Global refresh mode: "};

// The exact text of config.json for a mode's text form.
inline std::string config_text(const std::string& mode) { return "{\n  \"refresh_mode\": \"" + mode + "\"\n}"; }

inline std::string picture_path_on_service(const Feed& feed) { return "/pictures/" + feed.text + ".jpg"; }

inline std::string osascript_script_for(const std::filesystem::path& picture) {
    return "tell application \"System Events\" to tell every desktop to set picture to \"" + picture.string() + "\"";
}

class ClientFixture : public ::testing::Test {
protected:
    ClientFixture() {
        // Each call appends its argument count and then each argument on a line of its own.
        osascript_ = std::make_unique<FakePrograms>(
            "osascript", "printf '%s\\n' \"$#\" \"$@\" >> " + shell_quote(osascript_log().string()) + "\nexit 0");
    }

    // Starts the service and serves both feeds and their pictures.
    void start_service() {
        TestService::Options service_options;
        service_options.port = OMBREL_TEST_SERVICE_PORT;
        service_ = std::make_unique<TestService>(service_options);
        for (const Feed* feed : {&kChina, &kGlobal}) {
            serve_info(*feed);
            service_->set_route(picture_path_on_service(*feed), {{"body_hex", hex_of(feed->picture)}});
        }
    }

    void serve_info(const Feed& feed) {
        const nlohmann::json info = {{"file_name", feed.file_name},
                                     {"url", service_->url(picture_path_on_service(feed))}};
        service_->set_route(feed.service_path, {{"body", info.dump()}});
    }

    void stop_service() { service_.reset(); }

    // The fake osascript runs `script_body` from now on (after it records its call).
    void fake_osascript(const std::string& script_body) {
        osascript_->add("osascript", "printf '%s\\n' \"$#\" \"$@\" >> " + shell_quote(osascript_log().string()) + "\n" +
                                         script_body);
    }
    TestService& service() { return *service_; }

    ClientOptions options() const {
        ClientOptions opts;
        opts.executable = OMBREL_CLIENT_EXE;
        opts.home = home_.path().string();
        opts.path = osascript_->dir().string() + ":/usr/bin:/bin";
        return opts;
    }

    std::filesystem::path home() const { return home_.path(); }
    std::filesystem::path data_dir() const { return home_.path() / ".ombrel-wallpaper-client"; }
    std::filesystem::path osascript_log() const { return log_dir_.path() / "osascript.log"; }

    void save_mode(const std::string& text) {
        std::filesystem::create_directories(data_dir());
        write_file(data_dir() / "config.json", "{\n  \"refresh_mode\": \"" + text + "\"\n}");
    }

    // The argument lists of every `osascript` run so far.
    std::vector<std::vector<std::string>> osascript_calls() const {
        std::vector<std::vector<std::string>> calls;
        if (!std::filesystem::exists(osascript_log())) return calls;
        std::istringstream in(read_file(osascript_log()));
        std::string count;
        while (std::getline(in, count)) {
            std::vector<std::string> args(std::stoul(count));
            for (auto& arg : args) std::getline(in, arg);
            calls.push_back(args);
        }
        return calls;
    }

    // Events are handled one at a time, so once this unknown id has been answered,
    // everything sent before it has been handled to the end.
    static void wait_until_handled(ClientProcess& client) {
        static int serial = 0;
        const std::string id = "barrier-" + std::to_string(++serial);
        ASSERT_TRUE(client.send_line(id));
        ASSERT_TRUE(client.wait_for_stderr_line([&](const std::string& line) {
            return line == "WARN - Unhandled menu item: MenuId(\"" + id + "\")";
        })) << client.stderr_text();
    }

    static void quit_with_status_zero(ClientProcess& client) {
        ASSERT_TRUE(client.send_line("quit"));
        const auto exit = client.wait_for_exit();
        ASSERT_TRUE(exit) << "still running after quit";
        EXPECT_TRUE(exit->exited && exit->code == 0) << describe(*exit);
    }

    // The stderr lines that start with one of `prefixes`, in order.
    static std::vector<std::string> lines_starting_with(const ClientProcess& client,
                                                        const std::vector<std::string>& prefixes) {
        std::vector<std::string> out;
        for (const auto& line : client.stderr_lines())
            if (std::any_of(prefixes.begin(), prefixes.end(), [&](const auto& p) { return starts_with(line, p); }))
                out.push_back(line);
        return out;
    }

private:
    TempDir home_;
    TempDir log_dir_;
    std::unique_ptr<FakePrograms> osascript_;
    std::unique_ptr<TestService> service_;
};

}  // namespace ombrel::testing
