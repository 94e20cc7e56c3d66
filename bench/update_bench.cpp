// Times whole wallpaper updates against a local service serving a 4 MiB picture
// and compares them with curl fetching the same two URLs.
//
//   update_bench [runs]      (default 20)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "desktop/setter_osascript.h"
#include "tests/support/fake_program.h"
#include "tests/support/test_env.h"
#include "tests/support/test_service.h"
#include "wallpaper/wallpaper_updater.h"

namespace {

using namespace ombrel::bench;
constexpr std::size_t kPictureBytes = 4 * 1024 * 1024;

}  // namespace

int main(int argc, char** argv) {
    using namespace ombrel;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    const long rss_start = peak_rss_kib();
    testing::TempHome home;
    testing::TempDir scratch;
    testing::FakePrograms fakes("osascript", "exit 0");
    testing::TestService service;
    service.set_route("/pic", {{"body_size", kPictureBytes}, {"picture", "jpeg"}});
    service.set_route("/today",
                      {{"body", nlohmann::json{{"file_name", "bench.jpg"}, {"url", service.url("/pic")}}.dump()}});
    PipelineConfig config;
    config.service_base_url = service.base_url();
    config.data_directory = DataDirectory::in_home();
    config.set_wallpaper = [](const std::string& path) { return desktop::set_wallpaper(path); };
    WallpaperUpdater updater(std::move(config));

    // One warm-up of each, so the service has built the picture and the files exist.
    if (!updater.update_wallpaper(Download::forced, RefreshMode::global).ok()) {
        std::fprintf(stderr, "update failed during warm-up\n");
        return 1;
    }
    const long rss_before = peak_rss_kib();
    const std::string out_info = (scratch.path() / "today.json").string();
    const std::string out_picture = (scratch.path() / "bench.jpg").string();
    const std::vector<std::string> curl_args = {
        "curl", "-s", "-o", out_info, service.url("/today"), "-o", out_picture, service.url("/pic")};
    if (!run_program(curl_args)) {
        std::fprintf(stderr, "curl failed\n");
        return 1;
    }

    std::vector<double> ours, theirs;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        auto done = updater.update_wallpaper(Download::forced, RefreshMode::global);
        ours.push_back(since_ms(start));
        if (!done.ok()) {
            std::fprintf(stderr, "update failed: %s\n", done.error().c_str());
            return 1;
        }
        start = Clock::now();
        if (!run_program(curl_args)) return 1;
        theirs.push_back(since_ms(start));
    }

    const double ours_ms = median(ours);
    const double curl_ms = median(theirs);
    const long peak = peak_rss_kib();
    std::printf("runs: %d, picture: %zu KiB\n", runs, kPictureBytes / 1024);
    std::printf("update_wallpaper median: %.2f ms\n", ours_ms);
    std::printf("curl (same two URLs) median: %.2f ms\n", curl_ms);
    std::printf("ratio: %.2fx (target <= 1.20x)\n", ours_ms / curl_ms);
    std::printf("peak RSS: %ld KiB (at start %ld KiB, after warm-up %ld KiB; target <= %zu KiB)\n", peak, rss_start,
                rss_before, kPictureBytes / 1024 + 12 * 1024);
    return 0;
}
