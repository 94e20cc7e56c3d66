// Start-up time: from process start to the first menu printed on standard output,
// with no saved feed (a fresh home each run), against a trivial program linked
// with the same libraries that prints one line.
//
//   startup_bench [runs]      (default 30)

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/support/test_env.h"

namespace {

using namespace ombrel::bench;

// Time until the app's first menu block is complete; then it is told to quit.
std::optional<double> time_app(const std::string& home) {
    const auto start = Clock::now();
    PipedChild app({OMBREL_BENCH_CLIENT}, {"HOME=" + home, "PATH=/usr/bin:/bin"});
    if (!app.read_until_line([](const std::string& line) { return line == "end"; })) return std::nullopt;
    const double elapsed = since_ms(start);
    if (!app.send_line("quit") || !app.wait_success()) return std::nullopt;
    return elapsed;
}

std::optional<double> time_trivial() {
    const auto start = Clock::now();
    PipedChild trivial({OMBREL_BENCH_TRIVIAL}, {"PATH=/usr/bin:/bin"});
    if (!trivial.read_until_line([](const std::string&) { return true; })) return std::nullopt;
    const double elapsed = since_ms(start);
    if (!trivial.wait_success()) return std::nullopt;
    return elapsed;
}

}  // namespace

int run_bench(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    std::vector<double> ours, reference;
    // One of each first, so both start with the libraries in the page cache.
    {
        ombrel::testing::TempDir home;
        if (!time_app(home.path().string()) || !time_trivial()) {
            std::fprintf(stderr, "startup_bench: a warm-up run failed\n");
            return 1;
        }
    }
    for (int i = 0; i < runs; ++i) {
        ombrel::testing::TempDir home;  // no saved feed, no identity yet
        const auto app = time_app(home.path().string());
        const auto trivial = time_trivial();
        if (!app || !trivial) {
            std::fprintf(stderr, "startup_bench: run %d failed\n", i + 1);
            return 1;
        }
        ours.push_back(*app);
        reference.push_back(*trivial);
    }
    const double app_ms = median(ours), trivial_ms = median(reference);
    const double ratio = app_ms / trivial_ms;
    std::printf("start-up to first menu, median of %d runs\n", runs);
    print_figure("start-up", fixed(app_ms) + " ms", "trivial program " + fixed(trivial_ms) + " ms", "<= 3.00x",
                 ratio <= 3.0);
    std::printf("%-28s %.2fx\n", "  ratio", ratio);
    return 0;
}

int main(int argc, char** argv) { return ombrel::bench::run_reporting_failures(argc, argv, run_bench); }
