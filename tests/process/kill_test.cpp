#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/process/client_fixture.h"

namespace ombrel::testing {
namespace {

namespace fs = std::filesystem;

std::string config_text(const std::string& mode) { return "{\n  \"refresh_mode\": \"" + mode + "\"\n}"; }

// The bytes the test service sends for a body_size route.
std::string generated_body(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>(i % 251);
    return body;
}

bool starts_with_any(const std::string& name, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes)
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

class KillTest : public ClientFixture {
protected:
    // Whether the client got to the end of the command (and of the restore before it).
    static bool command_finished(const ClientProcess& client, const std::string& old_mode,
                                 const std::string& new_mode) {
        std::size_t saved = 0;
        std::size_t set = 0;
        for (const auto& line : client.stderr_lines()) {
            if (line == "INFO - Saved config: refresh_mode = " + new_mode) ++saved;
            if (line == "INFO - Wallpaper set successfully on macOS") ++set;
        }
        const std::size_t sets_expected = (old_mode == "none" ? 0 : 1) + (new_mode == "none" ? 0 : 1);
        return saved == 1 && set == sets_expected;
    }

    // Polls the data directory until some file other than the settings and identity
    // files holds part of a picture; false when none is seen within two seconds.
    bool wait_for_picture_write(std::size_t full_size, const std::set<std::string>& left_before) const {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < give_up) {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(data_dir(), error)) {
                const std::string name = entry.path().filename().string();
                if (name == "config.json" || name == "device_uuid.txt" || name.rfind(".config.json", 0) == 0 ||
                    left_before.count(name) != 0)
                    continue;
                const auto size = fs::file_size(entry.path(), error);
                if (!error && size < full_size) return true;
            }
        }
        return false;
    }
};

// The client is killed with SIGKILL at random moments of a feed command (or of
// the restore before it). Whatever the moment, the settings file must hold the
// old or the new choice, and a picture under its served name must be whole.
TEST_F(KillTest, SigkillDuringAFeedCommandLeavesOnlyWholeFiles) {
    start_service();
    // Pictures large enough that their download and write take a while.
    constexpr std::size_t kPictureBytes = std::size_t{16} * 1024 * 1024;
    const std::string picture = whole_png(generated_body(kPictureBytes));
    for (const Feed* feed : {&kChina, &kGlobal})
        service().set_route(picture_path_on_service(*feed), {{"body_size", kPictureBytes}, {"picture", "png"}});

    std::mt19937 random(std::random_device{}());
    const std::string modes[] = {"china", "global", "none"};
    const Feed* feeds[] = {&kChina, &kGlobal};
    int interrupted = 0;
    int caught_writing = 0;
    constexpr int kRounds = 36;
    for (int round = 0; round < kRounds; ++round) {
        const std::string old_mode = modes[random() % 3];
        const Feed& feed = *feeds[random() % 2];
        // Choosing the selected feed again turns refresh off.
        const std::string new_mode = old_mode == feed.text ? "none" : feed.text;
        save_mode(old_mode);
        // A third of the rounds aim at the first milliseconds, where the settings file is
        // written, a third anywhere in the command, and a third at a picture being written.
        const int kind = round % 3;
        const int delay_ms = static_cast<int>(random() % (kind == 0 ? 25 : 300));
        SCOPED_TRACE(
            "round " + std::to_string(round) + ": " + old_mode + " then " + feed.id +
            (kind == 2 ? ", kill while a picture is written" : ", kill after " + std::to_string(delay_ms) + " ms"));

        {
            std::set<std::string> left_before;  // temporary files of earlier rounds
            for (const auto& entry : fs::directory_iterator(data_dir()))
                if (entry.path().filename().string().rfind('.', 0) == 0)
                    left_before.insert(entry.path().filename().string());
            ClientProcess client(options());
            ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();
            ASSERT_TRUE(client.send_line(feed.id));
            if (kind == 2) {
                if (wait_for_picture_write(picture.size(), left_before)) ++caught_writing;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
            }
            client.send_signal(SIGKILL);
            const auto exit = client.wait_for_exit();
            ASSERT_TRUE(exit) << "still running after SIGKILL";
            if (!command_finished(client, old_mode, new_mode)) ++interrupted;
        }

        const std::string saved = read_file(data_dir() / "config.json");
        EXPECT_TRUE(saved == config_text(old_mode) || saved == config_text(new_mode)) << "config.json: " << saved;

        for (const auto& entry : fs::directory_iterator(data_dir())) {
            const std::string name = entry.path().filename().string();
            if (name == kChina.file_name || name == kGlobal.file_name) {
                const std::string stored = read_file(entry.path());
                EXPECT_TRUE(stored == picture)
                    << name << " holds " << stored.size() << " of " << picture.size() << " bytes, or other bytes";
                if (stored != picture) fs::remove(entry.path());  // so later rounds report their own faults
            } else if (name == "device_uuid.txt") {
                EXPECT_EQ(read_file(entry.path()).size(), 36u) << "identity file";
            } else {
                // Only a dot-named temporary file of an interrupted write may be left, and
                // only under a name no service answer in this test would give, beside the
                // single-instance lock file and the list of stored pictures.
                EXPECT_TRUE(name == "config.json" || name == "instance.lock" || name == "stored_pictures.txt" ||
                            starts_with_any(name, {".config.json.tmp-", ".device_uuid.txt.tmp-", ".ombrel-download-",
                                                   ".stored_pictures.txt.tmp-"}))
                    << "unexpected entry " << name;
            }
        }
    }
    // Enough kills must land before the command ends, or the loop shows nothing.
    EXPECT_GE(interrupted, kRounds / 4);
    EXPECT_GT(caught_writing, 0);
}

// Waits until the service has received a request for `path`.
bool wait_for_request(TestService& service, const std::string& path) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
        if (!service.requests_for(path).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

using KillWithQuitSignalTest = ClientFixture;

// The main thread is held by a feed command whose picture trickles in far below
// any sensible rate; SIGTERM must end the client at once, with status 0, and the
// menu block the command printed before the download must have been delivered.
TEST_F(KillWithQuitSignalTest, SigtermDuringAStuckFeedCommandEndsWithZeroAtOnce) {
    start_service();
    service().set_route(picture_path_on_service(kGlobal), {{"body_hex", hex_of(kGlobal.picture)}, {"drip", 2}});

    ClientProcess client(options());
    ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();
    ASSERT_TRUE(client.send_line(kGlobal.id));
    ASSERT_TRUE(wait_for_request(service(), picture_path_on_service(kGlobal))) << client.stderr_text();

    client.send_signal(SIGTERM);
    const auto exit = client.wait_for_exit(std::chrono::seconds(1));
    ASSERT_TRUE(exit) << "still running 1 s after SIGTERM";
    EXPECT_TRUE(exit->exited && exit->code == 0) << describe(*exit);
    const auto menus = client.menus();
    ASSERT_EQ(menus.size(), 2u) << "the command's menu block was lost";
    EXPECT_EQ(marked_ids(menus[1]), std::vector<std::string>{kGlobal.id});
    EXPECT_EQ(client.stderr_text().find("Downloaded wallpaper"), std::string::npos) << "the transfer finished";
}

// The same during the restore at start, which runs inside the set-up step.
TEST_F(KillWithQuitSignalTest, SigintDuringAStuckRestoreEndsWithZeroAtOnce) {
    start_service();
    save_mode("china");
    service().set_route(kChina.service_path, {{"body", "{}"}, {"delay", 60}});

    ClientProcess client(options());
    ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();
    ASSERT_TRUE(wait_for_request(service(), kChina.service_path)) << client.stderr_text();

    client.send_signal(SIGINT);
    const auto exit = client.wait_for_exit(std::chrono::seconds(1));
    ASSERT_TRUE(exit) << "still running 1 s after SIGINT";
    EXPECT_TRUE(exit->exited && exit->code == 0) << describe(*exit);
    EXPECT_EQ(client.stderr_text().find("Restored refresh mode"), std::string::npos) << "the restore finished";
}

}  // namespace
}  // namespace ombrel::testing
