#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "tests/shell/fake_backend.h"

namespace ombrel::testing {
namespace {

// Records its name when initialised and fails with `error` when that is set.
class NamedPlugin final : public shell::Plugin {
public:
    NamedPlugin(std::string name, std::vector<std::string>& log, std::string error = {})
        : name_(std::move(name)), log_(log), error_(std::move(error)) {}
    Status initialize(shell::App& app) override {
        log_.push_back(name_);
        if (!error_.empty()) return make_error(error_);
        app.manage(std::make_shared<std::string>(name_));
        return {};
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
    std::string error_;
};

TEST(Builder, PluginsInitialiseInOrderAndMayRegisterState) {
    FakeBackend::Record record;
    std::vector<std::string> initialised;
    shell::Builder builder(std::make_unique<FakeBackend>(record));
    builder.plugin(std::make_unique<NamedPlugin>("first", initialised))
        .plugin(std::make_unique<NamedPlugin>("second", initialised));
    auto app = builder.build({});
    ASSERT_TRUE(app.ok()) << app.error();
    EXPECT_EQ(initialised, (std::vector<std::string>{"first", "second"}));
    ASSERT_NE(app.value()->state<std::string>(), nullptr);
    EXPECT_EQ(*app.value()->state<std::string>(), "second");
}

TEST(Builder, FailingPluginFailsTheBuildWithItsTextAndStopsTheRest) {
    FakeBackend::Record record;
    std::vector<std::string> initialised;
    shell::Builder builder(std::make_unique<FakeBackend>(record));
    builder.plugin(std::make_unique<NamedPlugin>("broken", initialised, "app path doesn't exist: /x"))
        .plugin(std::make_unique<NamedPlugin>("later", initialised));
    auto app = builder.build({});
    ASSERT_FALSE(app.ok());
    EXPECT_EQ(app.error(), "app path doesn't exist: /x");
    EXPECT_EQ(initialised, (std::vector<std::string>{"broken"}));
}

TEST(Builder, ManagedStateIsKeptByType) {
    struct Counter {
        int value = 0;
    };
    FakeBackend::Record record;
    shell::Builder builder(std::make_unique<FakeBackend>(record));
    auto counter = std::make_shared<Counter>();
    builder.manage(counter).manage(std::make_shared<int>(42));
    auto app = builder.build({});
    ASSERT_TRUE(app.ok());
    auto& built = *app.value();
    EXPECT_EQ(built.state<Counter>(), counter);  // the same object, not a copy
    ASSERT_NE(built.state<int>(), nullptr);
    EXPECT_EQ(*built.state<int>(), 42);
    EXPECT_EQ(built.state<double>(), nullptr);
}

TEST(Builder, BuildsOnlyOnce) {
    FakeBackend::Record record;
    shell::Builder builder(std::make_unique<FakeBackend>(record));
    ASSERT_TRUE(builder.build({}).ok());
    EXPECT_FALSE(builder.build({}).ok());
}

}  // namespace
}  // namespace ombrel::testing
