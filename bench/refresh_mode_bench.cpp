// A refresh-mode command end to end: "daily_global" sent on the app's standard input
// until "Wallpaper set successfully on macOS" is logged (service answer, 4 MiB
// picture download, durable write, fake `osascript`), against two references
// fetching the same two URLs: plain `curl`, and `curl` into a temporary file
// that `sync` then flushes and `mv` puts in place (as durable as the app's
// write). Between two timed commands the refresh mode is switched off again, untimed.
// Then the app's peak memory after one refresh-mode command with a 1 MiB and with a
// 64 MiB picture, each in a fresh process: the picture streams to disk, so the
// two should not differ by more than the transfer's buffers.
//
//   refresh_mode_bench [runs]  (default 20)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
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
using ombrel::testing::FakePrograms;
using ombrel::testing::TestService;

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kPictureBytes = 4 * kMiB;
constexpr std::size_t kSmallPictureBytes = 1 * kMiB;
constexpr std::size_t kLargePictureBytes = 64 * kMiB;
constexpr double kDurableTarget = 1.1;
constexpr double kPlainTarget = 1.3;
constexpr long kPeakGrowthTargetKib = 1024;
const std::string kSetLine = "INFO - Wallpaper set successfully on macOS";
const std::string kOffLine = "INFO - Saved config: refresh_mode = none";

std::unique_ptr<ClientProcess> start_app(const std::string& home, const FakePrograms& fakes) {
    ombrel::testing::ClientOptions options;
    options.executable = OMBREL_BENCH_TESTSVC_CLIENT;
    options.home = home;
    options.path = fakes.dir().string() + ":/usr/bin:/bin";
    auto app = std::make_unique<ClientProcess>(options);
    if (!app->wait_for_menu(1)) throw std::runtime_error("the app printed no menu");
    return app;
}

void quit(ClientProcess& app) {
    app.send_line("quit");
    app.wait_for_exit();
}

// The service names `file_name`, served from `path` with `bytes` bytes.
void serve_picture(TestService& service, const std::string& file_name, const std::string& path, std::size_t bytes) {
    service.set_route(path, {{"body_size", bytes}, {"picture", "jpeg"}});
    service.set_route("/today",
                      {{"body", nlohmann::json{{"file_name", file_name}, {"url", service.url(path)}}.dump()}});
}

struct Timings {
    double app_ms = 0, curl_ms = 0, durable_ms = 0;
};

Timings time_refresh_mode_commands(TestService& service, const FakePrograms& fakes, int runs) {
    ombrel::testing::TempDir home, scratch;
    serve_picture(service, "feed.jpg", "/pic", kPictureBytes);
    auto app = start_app(home.path().string(), fakes);

    const std::string info = (scratch.path() / "today.json").string();
    const std::string picture = (scratch.path() / "feed.jpg").string();
    const std::string partial = (scratch.path() / ".feed.jpg.part").string();
    const std::vector<std::string> curl = {
        "curl", "-s", "-o", info, service.url("/today"), "-o", picture, service.url("/pic")};
    const std::vector<std::vector<std::string>> durable = {
        {"curl", "-s", "-o", info, service.url("/today"), "-o", partial, service.url("/pic")},
        {"sync", partial},
        {"mv", partial, picture}};

    std::vector<double> ours, plain, synced;
    // Run 0 is a warm-up of each, not counted.
    for (int i = 0; i <= runs; ++i) {
        const auto start = Clock::now();
        app->send_line("daily_global");
        if (!wait_for_count(*app, kSetLine, static_cast<std::size_t>(i) + 1))
            throw std::runtime_error("the feed command did not set the picture:\n" + app->stderr_text());
        const double elapsed = since_ms(start);
        app->send_line("daily_global");  // off again, so the next command sets the picture anew
        if (!wait_for_count(*app, kOffLine, static_cast<std::size_t>(i) + 1))
            throw std::runtime_error("the feed was not switched off:\n" + app->stderr_text());

        const auto curl_start = Clock::now();
        if (!run_program(curl)) throw std::runtime_error("curl failed");
        const double curl_ms = since_ms(curl_start);

        const auto durable_start = Clock::now();
        for (const auto& step : durable)
            if (!run_program(step)) throw std::runtime_error(step[0] + " failed");
        const double durable_ms = since_ms(durable_start);

        if (i == 0) continue;
        ours.push_back(elapsed);
        plain.push_back(curl_ms);
        synced.push_back(durable_ms);
    }
    quit(*app);
    return {median(ours), median(plain), median(synced)};
}

// Peak resident memory (VmHWM) of a fresh app after one refresh-mode command that sets a picture of `bytes` bytes.
long refresh_mode_peak_kib(TestService& service, const FakePrograms& fakes, std::size_t bytes) {
    ombrel::testing::TempDir home;
    const std::string name = "peak-" + std::to_string(bytes / kMiB) + ".jpg";
    serve_picture(service, name, "/" + name, bytes);
    auto app = start_app(home.path().string(), fakes);
    app->send_line("daily_global");
    if (!wait_for_count(*app, kSetLine, 1))
        throw std::runtime_error("the feed command did not set the picture:\n" + app->stderr_text());
    const std::optional<long> peak = proc_status_kib(app->pid(), "VmHWM");
    quit(*app);
    if (!peak) throw std::runtime_error("no VmHWM for the app");
    return *peak;
}

std::string mib(double kib) { return fixed(kib / 1024.0) + " MiB"; }

struct ClickFootprint {
    MemoryFigures before, after;
    int threads_after = 0, most_threads = 0;
};

// Threads and memory of an app after `clicks` feed choices alternating
// between the two feeds as fast as they come, each cancelling the one before.
// "Before" is after one warm-up feed command, so the HTTP and TLS libraries are
// already set up.
ClickFootprint alternating_clicks(TestService& service, const FakePrograms& fakes, int clicks) {
    ombrel::testing::TempDir home;
    serve_picture(service, "clicks.jpg", "/clicks.jpg", kSmallPictureBytes);
    service.set_route(
        "/zh-cn/today",
        {{"body", nlohmann::json{{"file_name", "clicks-china.jpg"}, {"url", service.url("/clicks.jpg")}}.dump()}});
    auto app = start_app(home.path().string(), fakes);
    app->send_line("daily_global");
    if (!wait_for_count(*app, kSetLine, 1)) throw std::runtime_error("warm-up failed:\n" + app->stderr_text());
    ClickFootprint figures;
    figures.before = memory_of(app->pid());
    for (int i = 0; i < clicks; ++i) {
        app->send_line(i % 2 == 0 ? "daily_china" : "daily_global");
        if (i % 50 == 0)
            figures.most_threads = std::max(figures.most_threads, ombrel::testing::thread_count(app->pid()));
    }
    app->send_line("clicks-done");
    if (!app->wait_for_stderr_line(
            [](const std::string& line) { return line == "WARN - Unhandled menu item: MenuId(\"clicks-done\")"; }))
        throw std::runtime_error("the clicks were not handled:\n" + app->stderr_text());
    figures.threads_after = ombrel::testing::thread_count(app->pid());
    figures.most_threads = std::max(figures.most_threads, figures.threads_after);
    figures.after = memory_of(app->pid());
    quit(*app);
    return figures;
}

}  // namespace

int run_bench(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    FakePrograms fakes("osascript", "exit 0");
    TestService::Options service_options;
    service_options.port = OMBREL_TEST_SERVICE_PORT;
    TestService service(service_options);

    const Timings t = time_refresh_mode_commands(service, fakes, runs);
    const double durable_ratio = t.app_ms / t.durable_ms;
    const double plain_ratio = t.app_ms / t.curl_ms;
    std::printf("feed command end to end (%zu KiB picture), median of %d runs\n", kPictureBytes / 1024, runs);
    print_figure("feed command", fixed(t.app_ms) + " ms", "curl + sync + mv " + fixed(t.durable_ms) + " ms",
                 "<= " + fixed(kDurableTarget) + "x", durable_ratio <= kDurableTarget);
    std::printf("%-28s %.2fx\n", "  ratio to curl + sync + mv", durable_ratio);
    print_figure("feed command", fixed(t.app_ms) + " ms", "curl, same two URLs " + fixed(t.curl_ms) + " ms",
                 "<= " + fixed(kPlainTarget) + "x", plain_ratio <= kPlainTarget);
    std::printf("%-28s %.2fx\n", "  ratio to plain curl", plain_ratio);

    const long small_kib = refresh_mode_peak_kib(service, fakes, kSmallPictureBytes);
    const long large_kib = refresh_mode_peak_kib(service, fakes, kLargePictureBytes);
    const long growth_kib = large_kib - small_kib;
    std::printf("peak resident memory of a feed command (VmHWM of a fresh app; no peak of private memory is kept)\n");
    print_figure("feed, 64 MiB picture", mib(static_cast<double>(large_kib)),
                 "1 MiB picture " + mib(static_cast<double>(small_kib)), "<= +1 MiB",
                 growth_kib <= kPeakGrowthTargetKib);
    std::printf("%-28s %+ld KiB\n", "  difference", growth_kib);

    constexpr int kClicks = 600;
    const ClickFootprint clicks = alternating_clicks(service, fakes, kClicks);
    std::printf("after %d alternating feed clicks\n", kClicks);
    print_figure("threads",
                 std::to_string(clicks.threads_after) + " (most seen " + std::to_string(clicks.most_threads) + ")",
                 "main, the feed's owner, the events watch", "<= 3", clicks.most_threads <= 3);
    const long growth_after_clicks = clicks.after.uss_kib - clicks.before.uss_kib;
    print_figure("private memory (USS)", mib(static_cast<double>(clicks.after.uss_kib)),
                 "before the clicks " + mib(static_cast<double>(clicks.before.uss_kib)), "within 1 MiB",
                 growth_after_clicks <= 1024 && growth_after_clicks >= -1024);
    std::printf("%-28s before %s\n", "", memory_text(clicks.before).c_str());
    std::printf("%-28s after %s\n", "", memory_text(clicks.after).c_str());
    return 0;
}

int main(int argc, char** argv) { return ombrel::bench::run_reporting_failures(argc, argv, run_bench); }
