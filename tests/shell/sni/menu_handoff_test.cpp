#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/sni/menu_handoff.h"

namespace ombrel::shell::sni {
namespace {

// A loop thread as the tray's: waits on the handoff's descriptor and applies
// what was handed over, recording the first item's id of each menu.
class LoopThread {
public:
    explicit LoopThread(MenuHandoff& handoff)
        : handoff_(handoff), thread_([this] {
              while (!stop_) {
                  pollfd fd{handoff_.fd(), POLLIN, 0};
                  if (::poll(&fd, 1, 20) <= 0) continue;
                  handoff_.apply_waiting([this](const MenuModel& menu) -> Status {
                      std::lock_guard<std::mutex> lock(mutex_);
                      applied_.push_back(menu.front().id);
                      if (menu.front().id == "refused") return make_error("refused by the loop");
                      return {};
                  });
              }
          }) {}
    ~LoopThread() {
        stop_ = true;
        thread_.join();
    }
    std::vector<std::string> applied() {
        std::lock_guard<std::mutex> lock(mutex_);
        return applied_;
    }

private:
    MenuHandoff& handoff_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> applied_;
    std::thread thread_;
};

TEST(MenuHandoff, EachCallerReturnsWithTheLoopsOutcomeOnceItsMenuIsApplied) {
    MenuHandoff handoff;
    ASSERT_GE(handoff.fd(), 0);
    LoopThread loop(handoff);

    EXPECT_TRUE(handoff.hand_over({{"first", "First", true}}).ok());
    EXPECT_EQ(loop.applied(), std::vector<std::string>{"first"});
    const auto refused = handoff.hand_over({{"refused", "Refused", true}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "refused by the loop");

    // Several threads at once: every menu is applied once, and each caller saw its own applied on return.
    std::vector<std::thread> callers;
    std::atomic<int> seen_on_return{0};
    for (int i = 0; i < 8; ++i) {
        callers.emplace_back([&, i] {
            const std::string id = "menu" + std::to_string(i);
            if (handoff.hand_over({{id, id, true}}).ok()) {
                const auto applied = loop.applied();
                if (std::find(applied.begin(), applied.end(), id) != applied.end()) ++seen_on_return;
            }
        });
    }
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(seen_on_return.load(), 8);
    EXPECT_EQ(loop.applied().size(), 10u);
}

}  // namespace
}  // namespace ombrel::shell::sni
