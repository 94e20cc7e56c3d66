#pragma once

// Runs the Linux edition against a private session bus: its own HOME, a PATH
// with nothing on it (no desktop program is ever found), and a DISPLAY so it
// takes the tray shell.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/shell/sni/private_bus.h"
#include "tests/support/client_process.h"
#include "tests/support/test_env.h"

namespace ombrel::testing {

inline const std::string kAlreadyRunning = "INFO - Ombrel Wallpaper is already running";
inline const std::string kNoWatcher =
    "WARN - No StatusNotifierWatcher on the session bus; the tray icon will appear when one starts";

class TrayFixture : public ::testing::Test {
protected:
    ClientOptions options(std::vector<std::string> args = {}) const {
        ClientOptions opts;
        opts.executable = OMBREL_LINUX_CLIENT_EXE;
        opts.args = std::move(args);
        opts.home = home_.path().string();
        opts.path = empty_path_.path().string();
        // A display number no test server uses: nothing ever connects to it.
        opts.extra_env = {{"DBUS_SESSION_BUS_ADDRESS", bus_.address()}, {"DISPLAY", ":4219"}};
        return opts;
    }

    // The well-known name the item owns.
    static std::string item_name(const ClientProcess& client) {
        return "org.kde.StatusNotifierItem-" + std::to_string(client.pid()) + "-1";
    }

    // The name the item registers under: the unique name of its connection, the owner of item_name().
    std::string registered_name(const ClientProcess& client) const {
        const std::string owner = name_owner(bus_, item_name(client));
        EXPECT_FALSE(owner.empty()) << item_name(client) << " has no owner";
        return owner;
    }

    static std::vector<std::string> lines_with_prefix(const ClientProcess& client, const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& line : client.stderr_lines())
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }

    std::filesystem::path data_dir() const { return home_.path() / ".ombrel-wallpaper-client"; }

    PrivateBus bus_;
    TempDir home_;
    TempDir empty_path_;
};

}  // namespace ombrel::testing
