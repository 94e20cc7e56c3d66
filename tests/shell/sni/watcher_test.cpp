#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/shell/sni/tray_fixture.h"

namespace ombrel::testing {
namespace {

using WatcherTest = TrayFixture;

TEST_F(WatcherTest, RegistersWithTheWatcherAndAgainWhenItsOwnerChanges) {
    auto watcher = std::make_unique<FakeWatcher>(bus_);
    ClientProcess client(options());
    ASSERT_TRUE(watcher->wait_for_registrations(1)) << client.stderr_text();
    EXPECT_EQ(watcher->registrations(), std::vector<std::string>{registered_name(client)});

    // The panel quits and a new one starts: its watcher gets the item again.
    watcher.reset();
    FakeWatcher restarted(bus_);
    ASSERT_TRUE(restarted.wait_for_registrations(1)) << client.stderr_text();
    EXPECT_EQ(restarted.registrations(), std::vector<std::string>{registered_name(client)});

    EXPECT_TRUE(lines_with_prefix(client, "WARN").empty()) << client.stderr_text();

    // SIGTERM ends the tray shell as Quit does.
    client.send_signal(SIGTERM);
    const auto exit = client.wait_for_exit();
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->exited && exit->code == 0) << describe(*exit);
}

// A host reads the item the moment it registers (GNOME Shell's AppIndicator extension
// sets up its proxy then): the item, every property and the menu answer by then, under
// the name it registered with, the unique name of the connection that also owns the
// item's well-known name.
TEST_F(WatcherTest, TheItemAndItsMenuAnswerInFullWhenItRegisters) {
    constexpr const char* kItem = "org.kde.StatusNotifierItem";
    std::map<std::string, std::string> signatures;
    std::map<std::string, std::string> texts;
    std::size_t pixmaps = 0;
    std::size_t menu_items = 0;
    const auto read_item = [&](const std::string& name) {
        ItemClient host(bus_, name);
        signatures = host.property_signatures("/StatusNotifierItem", kItem);
        for (const char* property : {"Category", "Id", "Title", "Status"})
            texts[property] = host.string_property("/StatusNotifierItem", kItem, property);
        texts["Menu"] = host.string_property("/StatusNotifierItem", kItem, "Menu", 'o');
        pixmaps = host.pixmap_property("IconPixmap").size();
        menu_items = host.layout().second.children.size();
    };
    FakeWatcher watcher(bus_, {.on_registration = read_item});
    ClientProcess client(options());
    ASSERT_TRUE(watcher.wait_for_registrations(1)) << client.stderr_text();
    EXPECT_TRUE(watcher.hook_failures().empty()) << watcher.hook_failures().front();

    const std::string registered = watcher.registrations().front();
    EXPECT_EQ(registered.front(), ':') << registered;
    EXPECT_EQ(name_owner(bus_, item_name(client)), registered);
    EXPECT_EQ(signatures.size(), 16u);
    const std::map<std::string, std::string> expected = {{"Category", "ApplicationStatus"},
                                                         {"Id", "ombrel-wallpaper-client"},
                                                         {"Title", "Ombrel Wallpaper"},
                                                         {"Status", "Active"},
                                                         {"Menu", "/MenuBar"}};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(pixmaps, 6u);
    EXPECT_EQ(menu_items, 6u);
}

TEST_F(WatcherTest, RegistersAgainWhenTheWatcherDropsTheItemThenStaysRegistered) {
    // Drops the item right after each of its first two registrations, naming it as
    // GNOME Shell does ("<name>@/StatusNotifierItem").
    FakeWatcher watcher(bus_, {.drops = 2, .drop_suffix = "@/StatusNotifierItem", .read_item_first = true});
    ClientProcess client(options());
    ASSERT_TRUE(watcher.wait_for_registrations(3)) << client.stderr_text();
    watcher.listen_for(std::chrono::milliseconds(1500));  // longer than a third try would wait

    EXPECT_EQ(watcher.registrations(), std::vector<std::string>(3, registered_name(client)));
    EXPECT_EQ(watcher.items_read(), 2u);
    const auto& at = watcher.registration_times();
    EXPECT_GE(at[1] - at[0], std::chrono::milliseconds(250));
    EXPECT_GE(at[2] - at[1], std::chrono::milliseconds(500));
    EXPECT_TRUE(lines_with_prefix(client, "WARN").empty()) << client.stderr_text();
    ItemClient host(bus_, item_name(client));
    EXPECT_EQ(host.layout().second.children.size(), 6u);
}

// The slow tries that follow, 45 s apart, are watcher_registration_test's.
TEST_F(WatcherTest, AWatcherThatAlwaysDropsTheItemGetsFiveQuickTriesWithDoublingDelaysAndOneWarning) {
    FakeWatcher watcher(bus_, {.drops = WatcherConduct::kEvery, .drop_suffix = "/StatusNotifierItem"});
    ClientProcess client(options());
    const std::string warning =
        "WARN - The StatusNotifierWatcher keeps dropping the tray icon; registering it again every 45 s until it stays";
    ASSERT_TRUE(watcher.wait_for_registrations(6, std::chrono::seconds(15))) << client.stderr_text();
    watcher.listen_for(std::chrono::seconds(1));
    ASSERT_TRUE(client.wait_for_stderr_line([&](const std::string& line) { return line == warning; }))
        << client.stderr_text();

    EXPECT_EQ(watcher.registrations().size(), 6u);
    const auto& at = watcher.registration_times();
    auto delay = std::chrono::milliseconds(250);
    for (std::size_t i = 1; i < at.size(); ++i, delay *= 2) EXPECT_GE(at[i] - at[i - 1], delay) << "try " << i;
    EXPECT_EQ(lines_with_prefix(client, "WARN"), std::vector<std::string>{warning});
    EXPECT_TRUE(client.still_running_after(std::chrono::milliseconds(0)));
}

TEST_F(WatcherTest, WithoutAWatcherWarnsOnceKeepsRunningAndRegistersWhenOneStarts) {
    ClientProcess client(options());
    ASSERT_TRUE(client.wait_for_stderr_line([](const std::string& line) { return line == kNoWatcher; }))
        << client.stderr_text();

    FakeWatcher late(bus_);
    ASSERT_TRUE(late.wait_for_registrations(1)) << client.stderr_text();
    EXPECT_EQ(late.registrations(), std::vector<std::string>{registered_name(client)});
    EXPECT_EQ(lines_with_prefix(client, "WARN"), std::vector<std::string>{kNoWatcher});
    EXPECT_TRUE(client.still_running_after(std::chrono::milliseconds(0)));
}

TEST_F(WatcherTest, SecondInstanceSaysItIsAlreadyRunningAndLeavesWithStatusZero) {
    FakeWatcher watcher(bus_);
    auto first = std::make_unique<ClientProcess>(options());
    ASSERT_TRUE(watcher.wait_for_registrations(1)) << first->stderr_text();

    {
        ClientProcess second(options());
        const auto exit = second.wait_for_exit();
        ASSERT_TRUE(exit) << "the second instance keeps running";
        EXPECT_TRUE(exit->exited && exit->code == 0) << describe(*exit);
        // Its only line: it reads no identity and no settings.
        EXPECT_EQ(second.stderr_lines(), std::vector<std::string>{kAlreadyRunning});
        EXPECT_TRUE(second.menus().empty());
    }
    EXPECT_EQ(watcher.registrations().size(), 1u);

    // Once the first has quit, the name is free for the next start.
    ItemClient host(bus_, item_name(*first));
    ASSERT_TRUE(host.send_event(6, "clicked"));  // "quit"
    const auto quit = first->wait_for_exit();
    ASSERT_TRUE(quit);
    EXPECT_TRUE(quit->exited && quit->code == 0) << describe(*quit);

    ClientProcess next(options());
    ASSERT_TRUE(watcher.wait_for_registrations(2)) << next.stderr_text();
    EXPECT_EQ(watcher.registrations().back(), registered_name(next));
}

// A watcher whose owner changes many times a second and refuses every
// registration: one warning of the kind a minute, not one per refusal.
TEST_F(WatcherTest, AWatcherThatKeepsChangingOwnerAndRefusingGivesOneWarningAMinute) {
    ClientProcess client(options());
    const std::string prefix = "WARN - Cannot register the tray icon with the StatusNotifierWatcher: ";
    for (int round = 0; round < 60; ++round) {
        FakeWatcher refusing(bus_, {.refuse = true});
        ASSERT_TRUE(refusing.wait_for_registrations(1)) << "round " << round << ": " << client.stderr_text();
    }
    // The last refusal's answer has reached the client once a host can read its menu.
    ItemClient host(bus_, item_name(client));
    EXPECT_EQ(host.layout().second.children.size(), 6u);
    const auto warnings = lines_with_prefix(client, prefix);
    ASSERT_EQ(warnings.size(), 1u) << client.stderr_text();
    EXPECT_NE(warnings[0].find("items are not taken here"), std::string::npos) << warnings[0];
}

}  // namespace
}  // namespace ombrel::testing
