// Memory kept after picture updates, and how long a click that downloads
// nothing takes to take effect while a feed's picture trickles in.
//
// Memory: the app's private memory (USS), with its proportional share and its
// resident memory beside it, idle after its start, idle after its first picture
// update and idle after a run of feed clicks that each download the picture; the
// private memory should stay within 1 MiB of the start's.
// Clicks: with a picture arriving at 2 KiB/s, 开机自启动 is clicked and timed
// until "Autostart enabled" is logged; then again right after a flood of feed
// clicks (each pair ending with the trickling feed chosen again).
//
//   click_bench [runs]      (default 10)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/bench_support.h"
#include "tests/support/client_process.h"
#include "tests/support/fake_program.h"
#include "tests/support/test_env.h"
#include "tests/support/test_service.h"

namespace {

using namespace ombrel::bench;
using namespace std::chrono_literals;
using ombrel::testing::ClientProcess;
using ombrel::testing::FakePrograms;
using ombrel::testing::TestService;

constexpr long kIdleGrowthTargetKib = 1024;
constexpr double kClickTargetMs = 1000;
constexpr int kFloodClicks = 5000;
const std::string kSetLine = "INFO - Wallpaper set successfully on macOS";

std::unique_ptr<ClientProcess> start_app(const std::filesystem::path& home, const FakePrograms& fakes) {
    std::filesystem::create_directories(home / "Library");  // where the launch agent goes
    ombrel::testing::ClientOptions options;
    options.executable = OMBREL_BENCH_TESTSVC_CLIENT;
    options.home = home.string();
    options.path = fakes.dir().string() + ":/usr/bin:/bin";
    auto app = std::make_unique<ClientProcess>(options);
    if (!app->wait_for_menu(1)) throw std::runtime_error("the app printed no menu");
    return app;
}

// The app's memory once it has idled for a moment.
MemoryFigures idle_memory(const ClientProcess& app) {
    std::this_thread::sleep_for(500ms);
    return memory_of(app.pid());
}

void serve(TestService& service, const std::string& info_path, const std::string& file_name,
           const std::string& picture_path, const nlohmann::json& picture_route) {
    service.set_route(picture_path, picture_route);
    service.set_route(info_path,
                      {{"body", nlohmann::json{{"file_name", file_name}, {"url", service.url(picture_path)}}.dump()}});
}

std::string mib(double kib) { return fixed(kib / 1024.0) + " MiB"; }

void bench_memory(TestService& service, const FakePrograms& fakes, int clicks) {
    serve(service, "/today", "global.jpg", "/global.jpg", {{"body_size", 4 * 1024 * 1024}, {"picture", "jpeg"}});
    ombrel::testing::TempDir home;
    auto app = start_app(home.path(), fakes);
    const MemoryFigures start = idle_memory(*app);
    app->send_line("daily_global");
    if (!wait_for_count(*app, kSetLine, 1)) throw std::runtime_error("no picture set:\n" + app->stderr_text());
    const MemoryFigures first = idle_memory(*app);
    // Off and on again: each second click downloads the picture anew.
    for (int i = 0; i < clicks; ++i) {
        app->send_line("daily_global");
        app->send_line("daily_global");
        if (!wait_for_count(*app, kSetLine, static_cast<std::size_t>(i) + 2))
            throw std::runtime_error("no picture set:\n" + app->stderr_text());
    }
    const MemoryFigures after = idle_memory(*app);
    const auto uss = [](const MemoryFigures& figures) { return mib(static_cast<double>(figures.uss_kib)); };
    print_figure("idle private memory (USS) after the first picture update", uss(first), "at start " + uss(start),
                 "<= start + 1 MiB", first.uss_kib - start.uss_kib <= kIdleGrowthTargetKib);
    print_figure("idle private memory (USS) after " + std::to_string(clicks + 1) + " picture updates", uss(after),
                 "at start " + uss(start), "<= start + 1 MiB", after.uss_kib - start.uss_kib <= kIdleGrowthTargetKib);
    std::printf("%-28s at start %s\n", "", memory_text(start).c_str());
    std::printf("%-28s after the first update %s\n", "", memory_text(first).c_str());
    std::printf("%-28s after %d updates %s\n", "", clicks + 1, memory_text(after).c_str());
}

// Milliseconds from sending 开机自启动 to its log line, `flood` feed clicks sent just before it.
double autostart_click_ms(ClientProcess& app, int flood, std::size_t toggles_before) {
    for (int i = 0; i < flood; ++i) app.send_line(i % 2 == 0 ? "daily_global" : "daily_china");
    const auto start = Clock::now();
    app.send_line("autostart");
    const bool done =
        app.wait_for_stderr_line([&](const std::string& line) {
               return (line == "INFO - Autostart enabled" || line == "INFO - Autostart disabled") &&
                      count_lines(app, "INFO - Autostart enabled") + count_lines(app, "INFO - Autostart disabled") >
                          toggles_before;
           })
            .has_value();
    if (!done) throw std::runtime_error("开机自启动 had no effect:\n" + app.stderr_text());
    return since_ms(start);
}

void bench_clicks(TestService& service, const FakePrograms& fakes, int runs) {
    // 2 KiB/s: the China picture takes far longer than every click timed here.
    serve(service, "/zh-cn/today", "china.jpg", "/china.jpg",
          {{"body_size", 1024 * 1024}, {"picture", "jpeg"}, {"drip", 1.0 / 2048}});
    serve(service, "/today", "global.jpg", "/global.jpg", {{"body_size", 4096}, {"picture", "jpeg"}});
    ombrel::testing::TempDir home;
    auto app = start_app(home.path(), fakes);
    app->send_line("daily_china");
    std::this_thread::sleep_for(300ms);  // the download is under way
    std::vector<double> plain, flooded;
    std::size_t toggles = 0;
    for (int i = 0; i < runs; ++i) {
        plain.push_back(autostart_click_ms(*app, 0, toggles++));
        flooded.push_back(autostart_click_ms(*app, kFloodClicks, toggles++));
    }
    const double plain_ms = median(plain), flooded_ms = median(flooded);
    print_figure("开机自启动 click to effect while a picture trickles in (2 KiB/s)", fixed(plain_ms) + " ms", "—",
                 "<= 1000 ms", plain_ms <= kClickTargetMs);
    print_figure("the same right after " + std::to_string(kFloodClicks) + " feed clicks", fixed(flooded_ms) + " ms",
                 "slowest " + fixed(*std::max_element(flooded.begin(), flooded.end())) + " ms", "<= 1000 ms",
                 flooded_ms <= kClickTargetMs);
    std::size_t saves = 0;
    for (const auto& line : app->stderr_lines())
        if (line.rfind("INFO - Saved config: refresh_mode = ", 0) == 0) ++saves;
    std::printf("feed clicks sent: %d, feed commands run: %zu (waiting clicks collapse to the newest)\n",
                runs * kFloodClicks + 1, saves);
}

int run_bench(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    FakePrograms fakes("osascript", "exit 0");
    TestService::Options service_options;
    service_options.port = OMBREL_TEST_SERVICE_PORT;
    TestService service(service_options);
    bench_memory(service, fakes, runs * 3);
    bench_clicks(service, fakes, runs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return ombrel::bench::run_reporting_failures(argc, argv, run_bench); }
