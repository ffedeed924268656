// What every store does, in memory and on file alike: types and defaults,
// presence, reads of another type, and writes that change nothing.
#include "engine/store/SettingsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TempFolder.h"

namespace {

// Picks the backing of the store; the tests are written once and run for both.
enum class Kind { Memory, File };

// Opens a fresh store before each test, so no test sees keys written by another.
class SettingsStoreTest : public ::testing::TestWithParam<Kind> {
  protected:
    void SetUp() override {
        if (GetParam() == Kind::Memory) {
            store_ = SettingsStore::OpenMemory();
        } else {
            std::string error;
            store_ = SettingsStore::OpenFile(folder_.File("progress.db"), &error);
            // A fatal failure in SetUp keeps the test body from running, which would otherwise
            // dereference a null store.
            ASSERT_TRUE(store_) << error;
        }
    }

    // Declared before the store on purpose of order: members are destroyed in reverse, so the
    // store goes away while its folder still exists.
    TempFolder folder_;
    std::unique_ptr<SettingsStore> store_;
};

TEST_P(SettingsStoreTest, MissingKeysReadAsZeroEmptyOrTheGivenDefault) {
    SettingsStore& s = *store_;
    EXPECT_EQ(s.GetInt("CurrentLevel"), 0);
    EXPECT_EQ(s.GetFloat("Volume"), 0.0f);
    EXPECT_EQ(s.GetString("UserName"), "");
    EXPECT_EQ(s.GetInt("FirstTimeXpOpening", 1), 1);
    EXPECT_EQ(s.GetFloat("Volume", 0.5f), 0.5f);
    EXPECT_EQ(s.GetString("UserName", "Driver"), "Driver");
    EXPECT_FALSE(s.HasKey("CurrentLevel"));
    // The reads above, with and without a default, must not have created their keys.
    EXPECT_TRUE(s.All().empty());
}

TEST_P(SettingsStoreTest, EachTypeReadsBackWhatWasWritten) {
    SettingsStore& s = *store_;
    s.SetInt("TotalCash", 1250);
    s.SetInt("Min", std::numeric_limits<int32_t>::min());
    s.SetInt("Max", std::numeric_limits<int32_t>::max());
    s.SetFloat("Volume", 0.75f);
    // The smallest positive float, about 1.4e-45. It becomes zero if denormals are flushed or too
    // few digits are kept.
    s.SetFloat("Tiny", std::numeric_limits<float>::denorm_min());
    s.SetString("UserName", "Ünal 運転手");
    s.SetString("Empty", "");

    EXPECT_EQ(s.GetInt("TotalCash", 7), 1250);
    EXPECT_EQ(s.GetInt("Min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(s.GetInt("Max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(s.GetFloat("Volume", 9.0f), 0.75f);
    EXPECT_EQ(s.GetFloat("Tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(s.GetString("UserName", "x"), "Ünal 運転手");
    EXPECT_EQ(s.GetString("Empty", "default"), "") << "a stored empty string is not a missing key";
    EXPECT_TRUE(s.HasKey("Empty"));
    EXPECT_EQ(s.All().size(), 7u);
}

TEST_P(SettingsStoreTest, KeysAreExactAndCaseSensitive) {
    SettingsStore& s = *store_;
    s.SetInt("PlayerLock0", 1);
    EXPECT_TRUE(s.HasKey("PlayerLock0"));
    // Near misses: other case, a shorter and a longer key, and a space at either end.
    for (const char* other :
         {"playerlock0", "PLAYERLOCK0", "PlayerLock", "PlayerLock0 ", " PlayerLock0", "PlayerLock00"}) {
        EXPECT_FALSE(s.HasKey(other)) << other;
        EXPECT_EQ(s.GetInt(other), 0) << other;
    }
}

// A value is kept with its type. A getter of another type returns the default passed to it, or
// zero or empty text, even where a conversion would lose nothing, as from 42 to 42.0.
TEST_P(SettingsStoreTest, AReadOfAnotherTypeReadsAsMissing) {
    SettingsStore& s = *store_;
    s.SetString("VELMORA_DAILYREWARD_STORE", "{}");
    s.SetInt("TotalCash", 42);
    s.SetFloat("Volume", 0.25f);

    EXPECT_EQ(s.GetInt("VELMORA_DAILYREWARD_STORE", -1), -1);
    EXPECT_EQ(s.GetFloat("VELMORA_DAILYREWARD_STORE", -1.0f), -1.0f);
    EXPECT_EQ(s.GetString("TotalCash", "none"), "none");
    EXPECT_EQ(s.GetFloat("TotalCash"), 0.0f) << "no conversion from integer to float";
    EXPECT_EQ(s.GetInt("Volume"), 0) << "no conversion from float to integer";
    EXPECT_EQ(s.GetString("Volume"), "");
    EXPECT_TRUE(s.HasKey("TotalCash")) << "presence does not depend on the type asked for";
}

// A key holds one value of one type: after the string is written, the integer 5 is gone rather
// than kept beside it.
TEST_P(SettingsStoreTest, WritingAnotherTypeReplacesValueAndType) {
    SettingsStore& s = *store_;
    s.SetInt("Key", 5);
    s.SetString("Key", "five");
    EXPECT_EQ(s.GetInt("Key", -1), -1);
    EXPECT_EQ(s.GetString("Key"), "five");
    s.SetFloat("Key", 5.0f);
    EXPECT_EQ(s.GetString("Key", "gone"), "gone");
    EXPECT_EQ(s.GetFloat("Key"), 5.0f);
}

TEST_P(SettingsStoreTest, WritingTheValueAKeyHoldsCommitsNothing) {
    SettingsStore& s = *store_;
    const bool file = GetParam() == Kind::File;
    s.SetInt("HitTrigger", 1);
    s.SetFloat("Volume", 0.5f);
    s.SetString("UserName", "Ana");
    const uint64_t afterFirst = s.CommitCount();
    // On file each changing write is its own commit, so three writes make three. A memory store
    // has nothing to commit and stays at 0.
    EXPECT_EQ(afterFirst, file ? 3u : 0u);

    for (int i = 0; i < 100; ++i) {
        s.SetInt("HitTrigger", 1);
        s.SetFloat("Volume", 0.5f);
        s.SetString("UserName", "Ana");
    }
    EXPECT_EQ(s.CommitCount(), afterFirst);

    // A change, the same value again, the same number with another type.
    s.SetInt("HitTrigger", 0);
    s.SetInt("HitTrigger", 0);
    s.SetFloat("HitTrigger", 0.0f);
    s.SetFloat("Volume", -0.0f);  // another value than 0.5, and than +0.0 below
    s.SetFloat("Volume", 0.0f);
    // The four commits: HitTrigger from 1 to 0, then to the float 0.0, Volume from 0.5 to -0.0,
    // then to +0.0. The repeated 0 adds none. Since -0.0 == 0.0, a plain comparison would miss the
    // last change and give three.
    EXPECT_EQ(s.CommitCount(), afterFirst + (file ? 4u : 0u));
    EXPECT_EQ(s.FailedWriteCount(), 0u);
}

TEST_P(SettingsStoreTest, NotANumberIsAFloatLikeAnyOther) {
    SettingsStore& s = *store_;
    s.SetFloat("Odd", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(s.GetFloat("Odd", 1.0f)));
    const uint64_t commits = s.CommitCount();
    // NaN is not equal to itself, so comparing with == would take this for a change and commit
    // again on file.
    s.SetFloat("Odd", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(s.CommitCount(), commits) << "NaN over NaN changes nothing";
    s.SetFloat("Inf", -std::numeric_limits<float>::infinity());
    EXPECT_EQ(s.GetFloat("Inf"), -std::numeric_limits<float>::infinity());
}

TEST_P(SettingsStoreTest, KeysAndStringsMayHoldAnyBytes) {
    SettingsStore& s = *store_;
    // The length is given because a constructor from a plain C string would stop at the NUL and
    // hold just "a".
    const std::string withNul("a\0b", 3);
    // A quote and SQL text have to be stored as plain data, as key or as value.
    const std::string sqlLike = "x'); DROP TABLE settings; --";
    s.SetString(withNul, withNul);
    s.SetInt(sqlLike, 3);
    s.SetInt("", 9);
    EXPECT_EQ(s.GetString(withNul), withNul);
    // Would be true if the key had been cut at its NUL byte.
    EXPECT_FALSE(s.HasKey("a"));
    EXPECT_EQ(s.GetInt(sqlLike), 3);
    // The empty string is a key like any other, not a sign for a missing one.
    EXPECT_EQ(s.GetInt(""), 9);
}

// The lambda turns the parameter into the last part of the test name, so a failure shows which
// backing it came from.
INSTANTIATE_TEST_SUITE_P(Backends, SettingsStoreTest, ::testing::Values(Kind::Memory, Kind::File),
                         [](const auto& info) { return info.param == Kind::Memory ? "Memory" : "File"; });

TEST(SettingsStoreMemory, IsNotPersistent) {
    auto store = SettingsStore::OpenMemory();
    store->SetInt("TotalCash", 10);
    EXPECT_FALSE(store->Persistent());
    EXPECT_EQ(store->Location(), "memory");
    // The first store is still open and holds 10, so a 0 here proves that the two share no data.
    EXPECT_EQ(SettingsStore::OpenMemory()->GetInt("TotalCash"), 0) << "each memory store starts empty";
}

}  // namespace
