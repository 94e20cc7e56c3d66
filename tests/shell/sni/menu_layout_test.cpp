#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/sni/dbus_menu.h"
#include "shell/sni/menu_layout.h"
#include "tests/support/test_env.h"

namespace ombrel::shell::sni {
namespace {

const MenuModel kMenu = {{"first_item", "First_one", true}, {"separator1", "----", false}, {"quit", "Quit", true}};

TEST(MenuLayout, NumbersItemsByPositionUnderTheRootAndRaisesTheRevisionOnEachRebuild) {
    MenuLayout layout;
    EXPECT_EQ(layout.replace(kMenu), 1u);
    EXPECT_EQ(layout.children(MenuLayout::kRoot), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(layout.children(2).empty());
    EXPECT_EQ(layout.all_ids(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(layout.item(3)->id, "quit");
    EXPECT_EQ(layout.item(0), nullptr);
    EXPECT_FALSE(layout.has(4));
    EXPECT_FALSE(layout.has(-1));

    EXPECT_EQ(layout.properties(1), (std::vector<MenuProperty>{{"type", std::string("standard")},
                                                               {"label", std::string("First__one")},
                                                               {"enabled", true},
                                                               {"visible", true}}));
    EXPECT_EQ(layout.properties(2, {"enabled", "no-such"}), (std::vector<MenuProperty>{{"enabled", false}}));
    EXPECT_EQ(layout.properties(0), (std::vector<MenuProperty>{{"children-display", std::string("submenu")}}));
    EXPECT_TRUE(layout.properties(9).empty());

    EXPECT_EQ(layout.replace({kMenu[2]}), 2u);
    EXPECT_EQ(layout.children(MenuLayout::kRoot), (std::vector<int>{1}));
}

TEST(MenuLayout, ChangesFromTheLastLayoutAreTheLabelsAndFlagsThatDiffer) {
    MenuLayout before;
    before.replace(kMenu);
    MenuLayout after = before;
    EXPECT_TRUE(after.changes_from(before).empty());

    auto menu = kMenu;
    menu[0].label = "First_one \u2713";
    menu[1].enabled = true;
    menu.push_back({"extra", "Extra", true});  // new items reach hosts through the layout
    after.replace(menu);
    EXPECT_EQ(after.changes_from(before),
              (std::vector<ItemUpdate>{{1, {{"label", std::string("First__one \u2713")}}}, {2, {{"enabled", true}}}}));
}

TEST(DbusMenu, OnlyAClickOnAnEnabledItemIsKept) {
    DbusMenu menu;
    ASSERT_TRUE(menu.set_menu(kMenu).ok());
    EXPECT_TRUE(menu.on_event(1, "hovered"));
    EXPECT_TRUE(menu.on_event(1, "opened"));
    EXPECT_TRUE(menu.on_event(2, "clicked"));  // disabled
    EXPECT_TRUE(menu.on_event(0, "clicked"));  // the root
    EXPECT_FALSE(menu.on_event(7, "clicked"));
    EXPECT_TRUE(menu.take_clicked().empty());

    EXPECT_TRUE(menu.on_event(3, "clicked"));
    EXPECT_TRUE(menu.on_event(1, "clicked"));
    EXPECT_EQ(menu.take_clicked(), (std::vector<std::string>{"quit", "first_item"}));
    EXPECT_TRUE(menu.take_clicked().empty());
}

}  // namespace
}  // namespace ombrel::shell::sni

namespace ombrel::shell::sni {
namespace {

TEST(DbusMenu, KeepsAtMostSixteenWaitingClicksAndWarnsOncePerBurst) {
    testing::ensure_logger_installed();
    DbusMenu menu;
    ASSERT_TRUE(menu.set_menu(kMenu).ok());
    testing::CapturedStderr captured;
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(menu.on_event(1, "clicked"));
    EXPECT_EQ(menu.take_clicked(), std::vector<std::string>(DbusMenu::kMaxWaitingClicks, "first_item"));
    for (int i = 0; i < 17; ++i) menu.on_event(3, "clicked");
    EXPECT_EQ(menu.take_clicked().size(), DbusMenu::kMaxWaitingClicks);
    const std::string warning = "WARN - Too many menu clicks at once; dropping those beyond 16 waiting\n";
    EXPECT_EQ(captured.text(), warning + warning);
}

}  // namespace
}  // namespace ombrel::shell::sni
