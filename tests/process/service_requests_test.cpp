#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "tests/process/client_fixture.h"

namespace ombrel::testing {
namespace {

std::set<std::string> lower_case_names(const RecordedRequest& request) {
    std::set<std::string> names;
    for (const auto& [name, value] : request.headers) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        names.insert(lower);
    }
    return names;
}

using ServiceRequestTest = ClientFixture;

TEST_F(ServiceRequestTest, ServiceRequestsCarryTheVersionAndTheCurrentIdentityAndPictureRequestsNeither) {
    start_service();
    std::filesystem::create_directories(data_dir());
    write_file(data_dir() / "device_uuid.txt", " \tfirst-device\n");
    ClientProcess client(options());
    ASSERT_TRUE(client.wait_for_menu(1)) << client.stderr_text();

    ASSERT_TRUE(client.send_line("daily_global"));
    wait_until_handled(client);
    // The identity file is read again for every request: a new one is sent without a restart.
    write_file(data_dir() / "device_uuid.txt", "second-device");
    ASSERT_TRUE(client.send_line("daily_china"));
    wait_until_handled(client);
    ASSERT_TRUE(lines_starting_with(client, {"ERROR"}).empty()) << client.stderr_text();

    struct Expected {
        const char* path;
        const char* uuid;
    };
    for (const Expected e : {Expected{"/today", "first-device"}, Expected{"/zh-cn/today", "second-device"}}) {
        SCOPED_TRACE(e.path);
        const auto requests = service().requests_for(e.path);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(lower_case_names(requests[0]),
                  (std::set<std::string>{"host", "client-version", "client-device-uuid"}));
        EXPECT_EQ(requests[0].header_values("client-version"), std::vector<std::string>{"0.1.0"});
        EXPECT_EQ(requests[0].header_values("client-device-uuid"), std::vector<std::string>{e.uuid});
        // Sent in lower case, as named.
        for (const auto& [name, value] : requests[0].headers) {
            if (name == "Host" || name == "host") continue;
            EXPECT_TRUE(name == "client-version" || name == "client-device-uuid") << name;
        }
    }
    for (const Feed* feed : {&kGlobal, &kChina}) {
        const auto pictures = service().requests_for(picture_path_on_service(*feed));
        ASSERT_EQ(pictures.size(), 1u) << feed->text;
        EXPECT_EQ(lower_case_names(pictures[0]), std::set<std::string>{"host"}) << feed->text;
    }

    quit_with_status_zero(client);
}

}  // namespace
}  // namespace ombrel::testing
