#include <gtest/gtest.h>

#include <string>

#include "shell/sni/bus_names.h"

namespace ombrel::shell::sni {
namespace {

struct NameCase {
    std::string identifier;
    std::string bus_name;
};

class BusNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(BusNameTest, IdentifierBecomesAValidWellKnownName) {
    EXPECT_EQ(bus_name_from_identifier(GetParam().identifier), GetParam().bus_name);
}

INSTANTIATE_TEST_SUITE_P(Identifiers, BusNameTest,
                         ::testing::Values(NameCase{"com.tarnwick.ombrel.app", "com.tarnwick.ombrel.app"},
                                           NameCase{"com.example.3d-viewer", "com.example._3d-viewer"},
                                           NameCase{"org.ex ample.app+1", "org.ex_ample.app_1"},
                                           NameCase{"..org..app..", "org.app"}, NameCase{"壁纸.app", "______.app"},
                                           NameCase{"single", "app.single"}, NameCase{"", "app._"}));

TEST(BusName, LongIdentifierIsCutToTheBusLimit) {
    const std::string name = bus_name_from_identifier("com." + std::string(300, 'x'));
    EXPECT_EQ(name.size(), 255u);
    EXPECT_EQ(name.rfind("com.x", 0), 0u);
}

TEST(BusName, ItemNameCarriesThePidAndTheSerial) {
    EXPECT_EQ(item_bus_name(4242, 1), "org.kde.StatusNotifierItem-4242-1");
}

}  // namespace
}  // namespace ombrel::shell::sni
