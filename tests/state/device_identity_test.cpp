/*
 * Checks that a device gets one lasting identity, made on first use and read back from its file
 * afterwards. A missing file leads to a new version 4 UUID, which is stored and logged; an
 * existing file is trimmed and returned without a check of its form, provided it is UTF-8. The
 * tests prepare the file or directory, call the function and compare the result with the stored
 * bytes, the log or the error text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "state/device_identity.h"
#include "tests/support/test_env.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;
using testing::CapturedStderr;
using testing::ScopedEnv;
using testing::TempHome;

// Set-up makes no data directory, because the first identity call must be seen to create and log
// it.
class DeviceIdentity : public ::testing::Test {
protected:
    void SetUp() override { testing::ensure_logger_installed(); }

    fs::path identity_file() const { return home_.data_dir() / "device_uuid.txt"; }
    // Makes the directory first, so the call under test has no creation to log. The bytes are
    // stored unchanged, even invalid ones.
    void put_identity_file(const std::string& bytes) {
        fs::create_directories(home_.data_dir());
        testing::write_file(identity_file(), bytes);
    }

    TempHome home_;
};

// Index 14 holds the version digit. Index 19 holds the variant, whose top two bits are 10, which
// leaves 8, 9, a or b. The length check comes first, so these indexes exist.
bool has_uuid_v4_shape(const std::string& id) {
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? id[i] != '-' : std::string("0123456789abcdef").find(id[i]) == std::string::npos) return false;
    }
    return id[14] == '4' && std::string("89ab").find(id[19]) != std::string::npos;
}

// Six bits are fixed: the high half of byte 6 becomes 4 and the top two bits of byte 8 become 10.
// In the counting input 0x66 turns into 0x46, while 0x88 already fits; with all ones the two bytes
// become 0x4f and 0xbf.
TEST(UuidFormat, SetsVersionAndVariantBitsAndKeepsTheRest) {
    std::array<std::uint8_t, 16> zeros{};
    std::array<std::uint8_t, 16> ones{};
    ones.fill(0xFF);
    std::array<std::uint8_t, 16> counting{};
    // 17 is 0x11, so byte i prints as the same hex digit twice, up to 15 * 17 = 255.
    for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<std::uint8_t>(i * 17);
    EXPECT_EQ(format_uuid_v4(zeros), "00000000-0000-4000-8000-000000000000");
    EXPECT_EQ(format_uuid_v4(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
    EXPECT_EQ(format_uuid_v4(counting), "00112233-4455-4677-8899-aabbccddeeff");
}

TEST_F(DeviceIdentity, FirstCallCreatesDirectoryAndFileAndLogsBoth) {
    // Declared outside the capture's scope, because the second call is compared with it.
    std::string id;
    {
        CapturedStderr captured;
        auto created = get_device_uuid(DataDirectory::in_home());
        ASSERT_TRUE(created.ok()) << created.error();
        id = created.value();
        EXPECT_EQ(captured.text(), "INFO - Created app directory: " + home_.data_dir().string() +
                                       "\nINFO - Created new UUID: " + id + "\n");
    }
    EXPECT_TRUE(has_uuid_v4_shape(id)) << id;
    EXPECT_EQ(testing::read_file(identity_file()), id);  // the 36 characters, no line break

    CapturedStderr captured;
    auto again = get_device_uuid(DataDirectory::in_home());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), id);
    EXPECT_EQ(captured.text(), "");
}

TEST_F(DeviceIdentity, NewFileGetsReadWriteForAllBeforeTheUmask) {
    // The umask is restored before the first ASSERT, which could otherwise leave the test with it
    // still changed.
    const mode_t saved = ::umask(0);
    auto id = get_device_uuid(DataDirectory::in_home());
    ::umask(saved);
    ASSERT_TRUE(id.ok()) << id.error();
    struct stat info {};
    ASSERT_EQ(::stat(identity_file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
}

// The file alone carries the identity: once it is gone, even the same process gets a new one.
TEST_F(DeviceIdentity, DeletedFileYieldsAFreshIdentity) {
    auto first = get_device_uuid(DataDirectory::in_home());
    ASSERT_TRUE(first.ok()) << first.error();
    fs::remove(identity_file());
    auto second = get_device_uuid(DataDirectory::in_home());
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_TRUE(has_uuid_v4_shape(second.value()));
    EXPECT_NE(first.value(), second.value());
}

// Trimming covers white space outside ASCII too. A file of nothing but white space gives an empty
// identity, not a new one.
TEST_F(DeviceIdentity, StoredTextIsTrimmedButNotValidatedOrRewritten) {
    struct Case {
        std::string stored;
        std::string identity;
    };
    // One literal is split around ABC because a hex escape takes in every hex digit that follows,
    // and A, B and C are hex digits.
    const Case cases[] = {
        {"0f8fad5b-d9cb-469f-a165-70867728950e\n", "0f8fad5b-d9cb-469f-a165-70867728950e"},
        {"  ABC \t", "ABC"},
        {"\xC2\x85"
         "ABC"
         "\xC2\xA0\xE3\x80\x80",
         "ABC"},
        {"ABC", "ABC"},
        {"", ""},
        {" \n ", ""},
    };
    for (const auto& c : cases) {
        put_identity_file(c.stored);
        CapturedStderr captured;
        auto id = get_device_uuid(DataDirectory::in_home());
        ASSERT_TRUE(id.ok()) << id.error();
        EXPECT_EQ(id.value(), c.identity) << ::testing::PrintToString(c.stored);
        EXPECT_EQ(testing::read_file(identity_file()), c.stored);
        EXPECT_EQ(captured.text(), "");
    }
}

TEST_F(DeviceIdentity, NonUtf8FileFailsAndIsLeftAlone) {
    const std::string stored = "abc\xFF\xFE";
    put_identity_file(stored);
    // Unreadable content is an error and not a reason to make a new identity, which would
    // overwrite the stored bytes.
    auto id = get_device_uuid(DataDirectory::in_home());
    ASSERT_FALSE(id.ok());
    EXPECT_EQ(id.error(), "stream did not contain valid UTF-8");
    EXPECT_EQ(testing::read_file(identity_file()), stored);
}

TEST_F(DeviceIdentity, SystemFailuresCarryTheSystemMessage) {
    fs::create_directories(identity_file());
    auto unreadable = get_device_uuid(DataDirectory::in_home());
    ASSERT_FALSE(unreadable.ok());
    EXPECT_EQ(unreadable.error(), "Is a directory");

    // A plain file is accepted as the data directory, so the error arises one step later, at the
    // identity file beneath it.
    fs::remove_all(home_.data_dir());
    testing::write_file(home_.data_dir(), "a plain file where the directory belongs");
    auto blocked = get_device_uuid(DataDirectory::in_home());
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error(), "Not a directory");
}

TEST_F(DeviceIdentity, DataDirectoryErrorsPassThroughUnchanged) {
    ScopedEnv no_home("HOME", std::nullopt);
    auto id = get_device_uuid(DataDirectory::in_home());
    ASSERT_FALSE(id.ok());
    EXPECT_EQ(id.error(), "environment variable not found");
}

TEST_F(DeviceIdentity, ReadOnlyDataDirectoryGivesThePermissionMessage) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    fs::create_directories(home_.data_dir());
    // The directory can be searched, so the file is found missing, but creating it is refused.
    fs::permissions(home_.data_dir(), fs::perms::owner_read | fs::perms::owner_exec);
    auto id = get_device_uuid(DataDirectory::in_home());
    ASSERT_FALSE(id.ok());
    EXPECT_EQ(id.error(), "Permission denied");
    EXPECT_FALSE(fs::exists(identity_file()));
}

}  // namespace
}  // namespace ombrel
