// A feed command end to end: "daily_global" sent on the app's standard input
// until "Wallpaper set successfully on macOS" is logged (service answer, 4 MiB
// picture download, write, fake `osascript`), against curl fetching the same two
// URLs. Between two timed commands the feed is switched off again, untimed.
//
//   feed_bench [runs]      (default 15)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/bench_support.h"
#include "tests/support/client_process.h"
#include "tests/support/fake_program.h"
#include "tests/support/test_env.h"
#include "tests/support/test_service.h"

namespace {

using namespace ombrel::bench;
using ombrel::testing::ClientProcess;

constexpr std::size_t kPictureBytes = 4 * 1024 * 1024;
const std::string kSetLine = "INFO - Wallpaper set successfully on macOS";
const std::string kOffLine = "INFO - Saved config: refresh_mode = none";

std::size_t count_lines(const ClientProcess& app, const std::string& text) {
    const auto lines = app.stderr_lines();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), text));
}

// Waits until `text` has been logged `times` times in all.
bool wait_for_count(ClientProcess& app, const std::string& text, std::size_t times) {
    return app
        .wait_for_stderr_line([&](const std::string& line) { return line == text && count_lines(app, text) >= times; })
        .has_value();
}

}  // namespace

int run_bench(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    ombrel::testing::TempDir home, scratch;
    ombrel::testing::FakePrograms fakes("osascript", "exit 0");
    ombrel::testing::TestService::Options service_options;
    service_options.port = OMBREL_TEST_SERVICE_PORT;
    ombrel::testing::TestService service(service_options);
    service.set_route("/pic", {{"body_size", kPictureBytes}});
    service.set_route("/today",
                      {{"body", nlohmann::json{{"file_name", "feed.jpg"}, {"url", service.url("/pic")}}.dump()}});

    ombrel::testing::ClientOptions options;
    options.executable = OMBREL_BENCH_TESTSVC_CLIENT;
    options.home = home.path().string();
    options.path = fakes.dir().string() + ":/usr/bin:/bin";
    ClientProcess app(options);
    if (!app.wait_for_menu(1)) {
        std::fprintf(stderr, "feed_bench: the app printed no menu\n");
        return 1;
    }

    const std::vector<std::string> curl = {"curl",
                                           "-s",
                                           "-o",
                                           (scratch.path() / "today.json").string(),
                                           service.url("/today"),
                                           "-o",
                                           (scratch.path() / "feed.jpg").string(),
                                           service.url("/pic")};
    std::vector<double> ours, reference;
    // Run 0 is a warm-up of each, not counted.
    for (int i = 0; i <= runs; ++i) {
        const auto start = Clock::now();
        app.send_line("daily_global");
        if (!wait_for_count(app, kSetLine, static_cast<std::size_t>(i) + 1)) {
            std::fprintf(stderr, "feed_bench: the feed command did not set the picture:\n%s\n",
                         app.stderr_text().c_str());
            return 1;
        }
        const double elapsed = since_ms(start);
        app.send_line("daily_global");  // off again, so the next command sets the picture anew
        if (!wait_for_count(app, kOffLine, static_cast<std::size_t>(i) + 1)) {
            std::fprintf(stderr, "feed_bench: the feed was not switched off:\n%s\n", app.stderr_text().c_str());
            return 1;
        }
        const auto curl_start = Clock::now();
        if (!run_program(curl)) {
            std::fprintf(stderr, "feed_bench: curl failed\n");
            return 1;
        }
        const double curl_ms = since_ms(curl_start);
        if (i == 0) continue;
        ours.push_back(elapsed);
        reference.push_back(curl_ms);
    }
    app.send_line("quit");
    app.wait_for_exit();

    const double app_ms = median(ours), curl_ms = median(reference);
    const double ratio = app_ms / curl_ms;
    std::printf("feed command end to end (%zu KiB picture), median of %d runs\n", kPictureBytes / 1024, runs);
    print_figure("feed command", fixed(app_ms) + " ms", "curl, same two URLs " + fixed(curl_ms) + " ms", "<= 1.20x",
                 ratio <= 1.2);
    std::printf("%-28s %.2fx\n", "  ratio", ratio);
    return 0;
}

int main(int argc, char** argv) { return ombrel::bench::run_reporting_failures(argc, argv, run_bench); }
