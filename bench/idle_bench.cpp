// Idle footprint of the app with a refresh worker running: its memory (private,
// proportional and resident, beside the trivial program's with the same
// libraries), and wake-ups (voluntary context switches of all its threads) over an idle period,
// for several apps idling side by side; plus the size of the stripped executable.
// The app restores a saved Global feed at start from the local test service
// (a 4 MiB picture) with a fake `osascript`, then switches the feed off and on
// again, so a second picture is downloaded as on a later day, then idles.
//
//   idle_bench [instances] [idle seconds]      (default 3 and 30)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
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
using ombrel::testing::ClientOptions;
using ombrel::testing::ClientProcess;
using ombrel::testing::TempDir;

constexpr std::size_t kPictureBytes = 4 * 1024 * 1024;
constexpr long kMemoryTargetKib = 6 * 1024;
constexpr std::uintmax_t kSizeTargetBytes = 1024 * 1024;
constexpr auto kSettle = std::chrono::seconds(2);

struct IdleApp {
    TempDir home;
    std::unique_ptr<ClientProcess> process;
};

std::string mib(double kib) { return fixed(kib / 1024.0) + " MiB"; }

}  // namespace

int run_bench(int argc, char** argv) {
    const int instances = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int idle_seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;

    ombrel::testing::FakePrograms fakes("osascript", "exit 0");
    ombrel::testing::TestService::Options service_options;
    service_options.port = OMBREL_TEST_SERVICE_PORT;
    ombrel::testing::TestService service(service_options);
    service.set_route("/pic", {{"body_size", kPictureBytes}, {"picture", "jpeg"}});
    service.set_route("/today",
                      {{"body", nlohmann::json{{"file_name", "idle.jpg"}, {"url", service.url("/pic")}}.dump()}});

    std::vector<IdleApp> apps(static_cast<std::size_t>(instances));
    for (auto& app : apps) {
        const auto data_dir = app.home.path() / ".ombrel-wallpaper-client";
        std::filesystem::create_directories(data_dir);
        ombrel::testing::write_file(data_dir / "config.json", R"({"refresh_mode":"global"})");
        ClientOptions options;
        options.executable = OMBREL_BENCH_TESTSVC_CLIENT;
        options.home = app.home.path().string();
        options.path = fakes.dir().string() + ":/usr/bin:/bin";
        app.process = std::make_unique<ClientProcess>(options);
    }
    for (auto& app : apps) {
        const auto restored = app.process->wait_for_stderr_prefix("INFO - Restored refresh mode: global");
        if (!restored ||
            app.process->stderr_text().find("INFO - Wallpaper set successfully on macOS") == std::string::npos) {
            std::fprintf(stderr, "idle_bench: an app did not restore its feed:\n%s\n",
                         app.process->stderr_text().c_str());
            return 1;
        }
        app.process->send_line("daily_global");  // off
        app.process->send_line("daily_global");  // on: a forced update and a new worker
    }
    for (auto& app : apps) {
        const auto second = app.process->wait_for_stderr_line([&](const std::string& line) {
            if (line != "INFO - Wallpaper set successfully on macOS") return false;
            const auto lines = app.process->stderr_lines();
            return std::count(lines.begin(), lines.end(), line) >= 2;
        });
        if (!second) {
            std::fprintf(stderr, "idle_bench: an app did not set the feed's picture again:\n%s\n",
                         app.process->stderr_text().c_str());
            return 1;
        }
    }
    std::this_thread::sleep_for(kSettle);

    // The reference: the trivial program with the same libraries, waiting on its input.
    PipedChild trivial({OMBREL_BENCH_TRIVIAL, "--wait"}, {"PATH=/usr/bin:/bin"});
    trivial.read_until_line([](const std::string&) { return true; });

    std::vector<double> rss_before, uss, pss, rss, peak, wakeups;
    std::vector<long> switches_before;
    for (auto& app : apps) {
        rss_before.push_back(static_cast<double>(memory_of(app.process->pid()).rss_kib));
        switches_before.push_back(voluntary_switches(app.process->pid()).value_or(-1));
    }
    std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
    for (std::size_t i = 0; i < apps.size(); ++i) {
        const pid_t pid = apps[i].process->pid();
        const MemoryFigures memory = memory_of(pid);
        uss.push_back(static_cast<double>(memory.uss_kib));
        pss.push_back(static_cast<double>(memory.pss_kib));
        rss.push_back(static_cast<double>(memory.rss_kib));
        peak.push_back(static_cast<double>(proc_status_kib(pid, "VmHWM").value_or(-1)));
        wakeups.push_back(static_cast<double>(voluntary_switches(pid).value_or(-1) - switches_before[i]));
    }
    const MemoryFigures trivial_memory = memory_of(trivial.pid());

    for (auto& app : apps) {
        app.process->send_line("quit");
        app.process->wait_for_exit();
    }

    TempDir scratch;
    const auto app_size = stripped_size(OMBREL_BENCH_CLIENT, scratch.path());
    const auto trivial_size = stripped_size(OMBREL_BENCH_TRIVIAL, scratch.path());
    if (!app_size || !trivial_size) {
        std::fprintf(stderr, "idle_bench: cannot strip a copy of the executables (is `strip` installed?)\n");
        return 1;
    }

    const MemoryFigures app_memory{static_cast<long>(median(uss)), static_cast<long>(median(pss)),
                                   static_cast<long>(median(rss))};
    const double idle_wakeups = median(wakeups);
    std::printf(
        "idle footprint, median of %d apps idling side by side for %d s after two downloads of a %zu KiB picture\n",
        instances, idle_seconds, kPictureBytes / 1024);
    // Private memory is what the app itself costs; RSS also counts the pages of
    // the shared libraries it touched, which the page cache holds for every user.
    print_figure("idle private memory (USS)", mib(static_cast<double>(app_memory.uss_kib)),
                 "trivial program " + mib(static_cast<double>(trivial_memory.uss_kib)), "<= 6 MiB",
                 app_memory.uss_kib <= kMemoryTargetKib);
    std::printf("%-28s app %s\n", "", memory_text(app_memory).c_str());
    std::printf("%-28s trivial program %s\n", "", memory_text(trivial_memory).c_str());
    std::printf("%-28s app RSS %s after settling, peak %s\n", "", mib(median(rss_before)).c_str(),
                mib(median(peak)).c_str());
    print_figure("idle wake-ups", fixed(idle_wakeups, 0) + " in " + std::to_string(idle_seconds) + " s", "none wanted",
                 "0", idle_wakeups == 0);
    print_figure("stripped executable", fixed(static_cast<double>(*app_size) / 1024.0, 0) + " KiB",
                 "trivial program " + fixed(static_cast<double>(*trivial_size) / 1024.0, 0) + " KiB", "<= 1024 KiB",
                 *app_size <= kSizeTargetBytes);
    return 0;
}

int main(int argc, char** argv) { return ombrel::bench::run_reporting_failures(argc, argv, run_bench); }
