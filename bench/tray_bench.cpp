// The Linux edition's tray against the console shell: idle memory with the icon
// registered (private, with the proportional share and resident memory beside
// it), the time from start to the icon registered with a StatusNotifierWatcher,
// and wake-ups while idle. The bench owns the watcher on a private session bus;
// the console reference is the macOS edition's build, which runs the console
// shell here. Both start with a fresh home and no feed.
//
//   tray_bench [runs] [idle seconds]      (default 20 and 30)

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "tests/shell/sni/private_bus.h"
#include "tests/support/test_env.h"

namespace {

using namespace ombrel::bench;
using ombrel::testing::FakeWatcher;
using ombrel::testing::PrivateBus;
using ombrel::testing::TempDir;

constexpr auto kSettle = std::chrono::seconds(2);
constexpr double kMarginKib = 1.5 * 1024;
constexpr double kStartRatioTarget = 1.5;

std::vector<std::string> tray_env(const PrivateBus& bus, const std::string& home) {
    return {"HOME=" + home, "PATH=/usr/bin:/bin", "DBUS_SESSION_BUS_ADDRESS=" + bus.address(), "DISPLAY=:4219"};
}

// Start to RegisterStatusNotifierItem at the watcher; the app is then stopped with SIGTERM.
std::optional<double> time_tray(const PrivateBus& bus) {
    FakeWatcher watcher(bus);
    TempDir home;
    const auto start = Clock::now();
    PipedChild app({OMBREL_BENCH_LINUX_CLIENT}, tray_env(bus, home.path().string()));
    if (!watcher.wait_for_registrations(1)) return std::nullopt;
    const double elapsed = since_ms(start);
    ::kill(app.pid(), SIGTERM);
    if (!app.wait_success()) return std::nullopt;
    return elapsed;
}

// Start to the first menu printed by the console shell; then it is told to quit.
std::optional<double> time_console() {
    TempDir home;
    const auto start = Clock::now();
    PipedChild app({OMBREL_BENCH_CONSOLE_CLIENT}, {"HOME=" + home.path().string(), "PATH=/usr/bin:/bin"});
    if (!app.read_until_line([](const std::string& line) { return line == "end"; })) return std::nullopt;
    const double elapsed = since_ms(start);
    if (!app.send_line("quit") || !app.wait_success()) return std::nullopt;
    return elapsed;
}

std::string mib(double kib) { return fixed(kib / 1024.0) + " MiB"; }

}  // namespace

int run_bench(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int idle_seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    PrivateBus bus;

    // Start-up, one of each first so both find their libraries in the page cache.
    if (!time_tray(bus) || !time_console()) {
        std::fprintf(stderr, "tray_bench: a warm-up run failed\n");
        return 1;
    }
    std::vector<double> tray_ms, console_ms;
    for (int i = 0; i < runs; ++i) {
        const auto tray = time_tray(bus);
        const auto console = time_console();
        if (!tray || !console) {
            std::fprintf(stderr, "tray_bench: run %d failed\n", i + 1);
            return 1;
        }
        tray_ms.push_back(*tray);
        console_ms.push_back(*console);
    }

    // Idle: both side by side, the tray one registered with the watcher.
    FakeWatcher watcher(bus);
    TempDir tray_home, console_home, linux_console_home;
    PipedChild tray({OMBREL_BENCH_LINUX_CLIENT}, tray_env(bus, tray_home.path().string()));
    if (!watcher.wait_for_registrations(1)) {
        std::fprintf(stderr, "tray_bench: the tray icon did not register\n");
        return 1;
    }
    PipedChild console({OMBREL_BENCH_CONSOLE_CLIENT}, {"HOME=" + console_home.path().string(), "PATH=/usr/bin:/bin"});
    console.read_until_line([](const std::string& line) { return line == "end"; });
    // The Linux edition's own console shell, for the cost of linking sd-bus alone.
    // A bus of its own, as the single-instance name is taken on the bench's.
    PrivateBus other_bus;
    PipedChild linux_console({OMBREL_BENCH_LINUX_CLIENT, "--console"},
                             tray_env(other_bus, linux_console_home.path().string()));
    linux_console.read_until_line([](const std::string& line) { return line == "end"; });
    std::this_thread::sleep_for(kSettle);

    const auto switches_before = voluntary_switches(tray.pid()).value_or(-1);
    std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
    const long wakeups = voluntary_switches(tray.pid()).value_or(-1) - switches_before;
    const MemoryFigures tray_idle = memory_of(tray.pid());
    const MemoryFigures console_idle = memory_of(console.pid());
    const MemoryFigures linux_console_idle = memory_of(linux_console.pid());

    ::kill(tray.pid(), SIGTERM);
    tray.wait_success();
    console.send_line("quit");
    console.wait_success();
    linux_console.send_line("quit");
    linux_console.wait_success();

    const double tray_median = median(tray_ms), console_median = median(console_ms);
    std::printf(
        "Linux edition's tray (StatusNotifierItem on sd-bus) against the console shell, fresh homes, no feed\n");
    print_figure("idle private memory (USS)", mib(static_cast<double>(tray_idle.uss_kib)),
                 "console edition " + mib(static_cast<double>(console_idle.uss_kib)), "<= +1.50 MiB",
                 static_cast<double>(tray_idle.uss_kib) <= static_cast<double>(console_idle.uss_kib) + kMarginKib);
    std::printf("%-28s tray %s\n", "", memory_text(tray_idle).c_str());
    std::printf("%-28s console edition %s\n", "", memory_text(console_idle).c_str());
    std::printf("%-28s Linux edition with --console %s\n", "", memory_text(linux_console_idle).c_str());
    print_figure("start to icon registered", fixed(tray_median) + " ms",
                 "console first menu " + fixed(console_median) + " ms", "<= 1.50x",
                 tray_median <= kStartRatioTarget * console_median);
    std::printf("%-28s %.2fx, median of %d runs\n", "  ratio", tray_median / console_median, runs);
    print_figure("idle wake-ups, tray", std::to_string(wakeups) + " in " + std::to_string(idle_seconds) + " s",
                 "none wanted", "0", wakeups == 0);
    return 0;
}

int main(int argc, char** argv) { return ombrel::bench::run_reporting_failures(argc, argv, run_bench); }
