/*
 * Checks the typed key-value data that TransferData holds for the whole process. Values go in
 * through the setters and must come back with the same type; an absent key gives zero or the
 * caller's default, and a wrong type throws. Because the data is static, the fixture empties it
 * around each test.
 */
#include <gtest/gtest.h>

#include "data/TransferData.h"

namespace {

class DataTransfer : public ::testing::Test {
  protected:
    // Cleared before as well as after, so leftovers of other tests in the same process cannot be
    // seen here.
    void SetUp() override { TransferData::DeleteAll(); }
    void TearDown() override { TransferData::DeleteAll(); }
};

// Only its address matters: it shows that a pointer to an arbitrary type can be stored.
struct Thing {};

TEST_F(DataTransfer, AbsentKeysReadAsZeroOrTheDefault) {
    EXPECT_EQ(TransferData::GetInt("k"), 0);
    EXPECT_EQ(TransferData::GetFloat("k"), 0.f);
    EXPECT_EQ(TransferData::GetDouble("k"), 0.0);
    EXPECT_EQ(TransferData::GetString("k"), "");
    EXPECT_FALSE(TransferData::GetBool("k"));
    EXPECT_EQ(TransferData::GetValue<Thing*>("k"), nullptr);
    EXPECT_EQ(TransferData::GetFloat("k", 0.5f), 0.5f);
    EXPECT_EQ(TransferData::GetString("k", "x"), "x");
    // Reading absent keys, with or without a default, must not create them.
    EXPECT_TRUE(TransferData::Data().empty());
}

TEST_F(DataTransfer, ValuesAreReplacedAndDeleted) {
    TransferData::SetFloat("SHARED_COOLDOWN_TIME_KEY", 1.25f);
    TransferData::SetFloat("SHARED_COOLDOWN_TIME_KEY", 2.5f);
    EXPECT_EQ(TransferData::GetFloat("SHARED_COOLDOWN_TIME_KEY", 0.5f), 2.5f);
    // A string literal has to be readable as a string afterwards, not as a character pointer.
    TransferData::SetValue("name", "memo");
    EXPECT_EQ(TransferData::GetString("name"), "memo");
    Thing thing;
    TransferData::SetValue("thing", &thing);
    EXPECT_EQ(TransferData::GetValue<Thing*>("thing"), &thing);

    TransferData::DeleteKey("name");
    // Deleting an absent key does nothing.
    TransferData::DeleteKey("never there");
    EXPECT_FALSE(TransferData::HasKey("name"));
    // Three keys were set and one deleted, which leaves the cooldown and the pointer.
    EXPECT_EQ(TransferData::Data().size(), 2u);
    TransferData::DeleteAll();
    EXPECT_TRUE(TransferData::Data().empty());
}

TEST_F(DataTransfer, ReadingAnotherTypeIsATypeMismatch) {
    TransferData::SetInt("n", 3);
    EXPECT_THROW(TransferData::GetFloat("n"), TransferData::TypeMismatch);
    // The default is for absent keys only; it does not cover up a wrong type.
    EXPECT_THROW(TransferData::GetFloat("n", 0.5f), TransferData::TypeMismatch);
    EXPECT_THROW(TransferData::GetBool("n"), TransferData::TypeMismatch);
    TransferData::SetDouble("d", 1.0);
    // Even a double is not converted to float.
    EXPECT_THROW(TransferData::GetFloat("d"), TransferData::TypeMismatch);
    try {
        TransferData::GetString("n");
        // Reached only if the read above did not throw.
        FAIL();
    } catch (const TransferData::TypeMismatch& e) {
        EXPECT_STREQ(e.what(), "TransferData: key \"n\" holds a value of type int, read as string");
    }
    // The failed reads leave the value as it was.
    EXPECT_EQ(TransferData::GetInt("n"), 3);
}

} // namespace
