#include "tray_app/catch_up_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrel {
namespace {

using namespace std::chrono_literals;
using platform::MachineClocks;

// Clocks that read `t` both awake and passed: no sleep in between.
MachineClocks at(std::chrono::nanoseconds t) { return {t, t}; }

const Status kNoNetwork = make_no_network("Couldn't connect to server");
const Status kServiceError = make_error("not a wallpaper record");

TEST(CatchUpRulesTest, AWakeUpdatesAtMostOnceAMinuteOfPassedTime) {
    struct Case {
        const char* name;
        MachineClocks now;
        bool updates;
    };
    const Case cases[] = {
        {"the first wake", at(0s), true},
        {"Windows sends two messages for one resume", at(1s), false},
        {"a lid shut and opened again", at(59s), false},
        {"a minute on", at(60s), true},
        {"counted from the last wake that updated", at(61s), false},
        // 20 s awake since the last wake, then the night: the morning's wake counts (the
        // clock that stops in sleep would have swallowed it).
        {"the morning after a night asleep", {80s, 8h}, true},
        {"and the spacing goes on from there", {90s, 8h + 10s}, false},
    };
    CatchUpRules rules;
    for (const Case& c : cases) EXPECT_EQ(rules.wake(c.now), c.updates) << c.name;
}

// The events as they come, and what the rules say when the owner looks between updates.
struct Step {
    enum Kind { network_up, update_began, update_ended, look } kind;
    std::chrono::nanoseconds at;
    Status outcome = {};  // of update_ended
    bool due = false;     // of look
};

void play(CatchUpRules& rules, const std::vector<Step>& steps, const std::string& name) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const MachineClocks now = at(step.at);
        switch (step.kind) {
            case Step::network_up: rules.network_up(now); break;
            case Step::update_began: rules.update_began(); break;
            case Step::update_ended: rules.update_ended(now, step.outcome); break;
            case Step::look: EXPECT_EQ(rules.due(now), step.due) << name << ", step " << i; break;
        }
    }
}

TEST(CatchUpRulesTest, ANetworkThatCameBackUpdatesOnceSettledAndOnlyAfterAFailureForWantOfIt) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"no event, no update", {{Step::look, 1h}}},
        {"a burst settles 2 s after its last event, once",
         {{Step::update_began, 0s},
          {Step::update_ended, 1s, kNoNetwork},
          {Step::network_up, 5s},
          {Step::network_up, 6s},
          {Step::look, 7999ms, {}, false},
          {Step::look, 8s, {}, true},
          {Step::update_began, 8s},
          {Step::update_ended, 9s, Status{}},
          {Step::look, 10s, {}, false}}},
        {"the feed is up to date: used up without an update",
         {{Step::update_began, 0s},
          {Step::update_ended, 1s, Status{}},
          {Step::network_up, 5s},
          {Step::look, 7s, {}, false},
          {Step::look, 8s, {}, false}}},
        {"a service that answered with an error is not asked again for the network",
         {{Step::update_began, 0s},
          {Step::update_ended, 1s, kServiceError},
          {Step::network_up, 5s},
          {Step::look, 7s, {}, false}}},
        // The login before Wi-Fi: the restore still tries to connect when the network comes
        // back and settles; it then fails for want of a network. The settled events wait for
        // its outcome instead of being used up as "no network was wanted".
        {"a network that settles while an update still tries",
         {{Step::update_began, 0s},
          {Step::network_up, 1s},
          {Step::look, 3s, {}, false},
          {Step::update_ended, 10s, kNoNetwork},
          {Step::look, 10s, {}, true}}},
        {"a cancelled update says nothing",
         {{Step::update_began, 0s},
          {Step::update_ended, 1s, kNoNetwork},
          {Step::update_began, 2s},
          {Step::update_ended, 3s, make_cancelled("cancelled")},
          {Step::network_up, 4s},
          {Step::look, 6s, {}, true}}},
    };
    for (const Case& c : cases) {
        CatchUpRules rules;
        play(rules, c.steps, c.name);
    }
}

TEST(CatchUpRulesTest, WhileTheNetworkIsMissingItTriesAgainAfter15Then30To240SecondsThenOnlyWithTheCycle) {
    CatchUpRules rules;
    std::chrono::nanoseconds now = 0s;
    rules.update_began();
    rules.update_ended(at(now), kNoNetwork);
    for (const auto pause : {15s, 30s, 60s, 120s, 240s}) {
        SCOPED_TRACE(pause.count());
        ASSERT_EQ(rules.next_due_in(at(now)), pause);
        EXPECT_FALSE(rules.due(at(now + pause - 1ms)));
        now += pause;
        EXPECT_TRUE(rules.due(at(now)));
        rules.update_began();
        rules.update_ended(at(now), kNoNetwork);
    }
    EXPECT_EQ(rules.next_due_in(at(now)), std::nullopt) << "back to the cycle's rhythm";
    EXPECT_FALSE(rules.due(at(now + 1h)));

    // The network still counts after the series, and a success ends it.
    rules.network_up(at(now));
    EXPECT_TRUE(rules.due(at(now + 2s)));
    rules.update_began();
    rules.update_ended(at(now + 3s), Status{});
    EXPECT_EQ(rules.next_due_in(at(now + 3s)), std::nullopt) << "online, nothing new wakes the app";

    // A new series starts from 15 s; an error of the service ends it.
    rules.update_began();
    rules.update_ended(at(now + 1h), kNoNetwork);
    EXPECT_EQ(rules.next_due_in(at(now + 1h)), 15s);
    rules.update_began();
    rules.update_ended(at(now + 1h + 1s), kServiceError);
    EXPECT_EQ(rules.next_due_in(at(now + 1h + 1s)), std::nullopt);
    EXPECT_FALSE(rules.due(at(now + 2h)));
}

}  // namespace
}  // namespace ombrel
