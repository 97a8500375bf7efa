/*
 * Parameterized tests that write ints and floats through `prefs`, read them back, and in most
 * cases call Reload() and read again. That second reading tells a value that was kept from one
 * that was merely cached. The keys are used without any clearing first, so each test needs a store
 * that starts out empty.
 */
#pragma once

// The store's Get/Set/HasKey behaviour, the same for every store: the includer defines the fixture
// PrefStoreBehaviour (its `prefs`, and Reload(), which opens the store again where it keeps its
// values) and instantiates it for its stores: the file's and the in-memory one on the desktop,
// localStorage's and the in-memory one in the browser (tests/web/PrefStoreWebTest.cpp).

// It is included where that fixture stands (inside an anonymous namespace there), so it includes
// nothing itself: gtest, <cmath>, <cstring>, <string>, PrefStore.h and tests/support/AllocationCounter.h come
// first, with PrefStore and StoreError named by using-declarations.

inline bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Without a default of its own a read gives zero. HasKey comes last, so it also shows that the
// reads above left no key behind.
TEST_P(PrefStoreBehaviour, MissingKeysGiveTheDefault) {
    EXPECT_EQ(prefs->GetInt("TotalCoin"), 0);
    EXPECT_EQ(prefs->GetInt("TotalCoin", 42), 42);
    EXPECT_EQ(prefs->GetInt("TotalCoin", -7), -7);
    EXPECT_EQ(prefs->GetFloat("Volume"), 0.0f);
    EXPECT_EQ(prefs->GetFloat("Volume", 1.0f), 1.0f);
    EXPECT_FALSE(prefs->HasKey("TotalCoin"));
    EXPECT_FALSE(prefs->HasKey("Volume"));
}

TEST_P(PrefStoreBehaviour, HasKeyTurnsTrueOnceSet) {
    ASSERT_FALSE(prefs->HasKey("TotalCoin"));
    ASSERT_FALSE(prefs->HasKey("Volume"));
    // Zero is what a missing key reads as, so only HasKey can tell these stored zeros from nothing
    // stored.
    prefs->SetInt("TotalCoin", 0);
    prefs->SetFloat("Volume", 0.0f);
    EXPECT_TRUE(prefs->HasKey("TotalCoin"));
    EXPECT_TRUE(prefs->HasKey("Volume"));
    EXPECT_FALSE(prefs->HasKey("TotalCoins")) << "lookups must be exact";
    Reload();
    EXPECT_TRUE(prefs->HasKey("TotalCoin"));
    EXPECT_TRUE(prefs->HasKey("Volume"));
}

TEST_P(PrefStoreBehaviour, IntsRoundTrip) {
    // Covers both ends of int and keys that are awkward to store: empty, with quotes and SQL in
    // it, with bytes outside ASCII, and 300 characters long. No value is 999, the default used
    // below, so a lost key cannot pass for a stored one.
    const std::vector<std::pair<std::string, int>> cases = {
        {"TotalCoin", 125},
        {"Zero", 0},
        {"Negative", -1},
        {"Min", INT_MIN},
        {"Max", INT_MAX},
        {"", 5},
        {"it's \"quoted\"; DROP TABLE prefs; --", 6},
        {"Level.\xD0\x9F\xD1\x83\xD1\x81\xD1\x82\xD1\x8B\xD0\xBD\xD1\x8F", 7},
        {std::string(300, 'k'), 8},
    };
    for (const auto& [key, value] : cases) prefs->SetInt(key, value);
    // Pass 0 reads what was just set, pass 1 what came back after Reload().
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [key, value] : cases) {
            EXPECT_EQ(prefs->GetInt(key, 999), value) << "key '" << key << "' pass " << pass;
        }
        Reload();
    }
}

// A default string_view has a null data pointer as well as length 0, unlike "", yet both must name
// the same key.
TEST_P(PrefStoreBehaviour, EmptyStringViewIsTheEmptyKey) {
    prefs->SetInt(std::string_view{}, 3);
    Reload();
    EXPECT_EQ(prefs->GetInt(""), 3);
}

TEST_P(PrefStoreBehaviour, FloatsRoundTripBitForBit) {
    const std::vector<std::pair<std::string, float>> cases = {
        {"Volume", 0.1f},
        {"Negative", -2.5f},
        {"Whole", 2.0f},
        {"NegativeZero", -0.0f},
        {"Largest", FLT_MAX},
        {"SmallestNormal", FLT_MIN},
        {"Subnormal", std::numeric_limits<float>::denorm_min()},
        {"Infinity", std::numeric_limits<float>::infinity()},
        {"MinusInfinity", -std::numeric_limits<float>::infinity()},
    };
    for (const auto& [key, value] : cases) prefs->SetFloat(key, value);
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [key, value] : cases) {
            const float got = prefs->GetFloat(key, 999.0f);
            // Compared by bits because == holds -0.0f and 0.0f equal and would let a lost sign
            // through.
            EXPECT_TRUE(SameBits(got, value)) << key << ": got " << got << " want " << value << " pass " << pass;
        }
        Reload();
    }
}

// The type is kept with the value and nothing is converted: an int 3 read as a float gives the
// caller's 0.5, not 3.0, and the mismatched read leaves the value as it was.
TEST_P(PrefStoreBehaviour, TypeMismatchGivesTheDefault) {
    prefs->SetFloat("Volume", 2.0f);  // whole number: must stay a float, not turn into an int
    prefs->SetInt("TotalCoin", 3);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(prefs->GetInt("Volume", 9), 9) << "pass " << pass;
        EXPECT_EQ(prefs->GetFloat("TotalCoin", 0.5f), 0.5f) << "pass " << pass;
        EXPECT_EQ(prefs->GetFloat("Volume"), 2.0f) << "pass " << pass;
        EXPECT_EQ(prefs->GetInt("TotalCoin"), 3) << "pass " << pass;
        EXPECT_TRUE(prefs->HasKey("Volume"));
        Reload();
    }
}

// A key holds one value of one type. Best goes from int 2 to float 0.5 and on to int 4, and after
// each change of type the old type must read as missing, also once the store is reopened.
TEST_P(PrefStoreBehaviour, SettingAgainReplacesValueAndType) {
    prefs->SetInt("Best", 1);
    prefs->SetInt("Best", 2);
    EXPECT_EQ(prefs->GetInt("Best"), 2);
    prefs->SetFloat("Best", 0.5f);
    Reload();
    EXPECT_EQ(prefs->GetInt("Best", -1), -1);
    EXPECT_EQ(prefs->GetFloat("Best"), 0.5f);
    prefs->SetInt("Best", 4);
    Reload();
    EXPECT_EQ(prefs->GetInt("Best"), 4);
    EXPECT_EQ(prefs->GetFloat("Best", -1.0f), -1.0f);
}

TEST_P(PrefStoreBehaviour, ReadingNeverCreatesAKey) {
    EXPECT_EQ(prefs->GetInt("Missing", 5), 5);
    EXPECT_EQ(prefs->GetFloat("MissingFloat", 1.0f), 1.0f);
    EXPECT_FALSE(prefs->HasKey("Missing"));
    EXPECT_FALSE(prefs->HasKey("MissingFloat"));
    Reload();
    EXPECT_FALSE(prefs->HasKey("Missing"));
    EXPECT_FALSE(prefs->HasKey("MissingFloat"));
    // Asks with another default than before: a store that had saved the 5 from the first read
    // would give 5 here.
    EXPECT_EQ(prefs->GetInt("Missing", 6), 6);
}

// Tried on a key that has a value and on one that has none: the first keeps 0.75 and the second is
// not created, also after Reload().
TEST_P(PrefStoreBehaviour, NanIsRefusedAndKeepsTheOldValue) {
    prefs->SetFloat("Volume", 0.75f);
    EXPECT_THROW(prefs->SetFloat("Volume", std::nanf("")), StoreError);
    EXPECT_THROW(prefs->SetFloat("Fresh", std::nanf("")), StoreError);
    Reload();
    EXPECT_EQ(prefs->GetFloat("Volume"), 0.75f);
    EXPECT_FALSE(prefs->HasKey("Fresh"));
}

TEST_P(PrefStoreBehaviour, LookupsDoNotAllocate) {
    // At this length, a lookup that copied its key into a std::string would have to allocate, and
    // the counter would show it.
    const std::string present(64, 'p');  // longer than any small-string buffer
    const std::string missing(64, 'm');
    prefs->SetInt(present, 1);
    prefs->SetFloat(present + "f", 1.5f);
    // Built, like the views below, before counting starts, so that the test's own strings are not
    // counted.
    const std::string presentFloat = present + "f";
    const std::string_view p = present, pf = presentFloat, m = missing;

    const size_t start = testsupport::Allocations();
    {
        std::string probe(100, 'x');
        // Makes the compiler treat the string's memory as used, so it cannot optimize the
        // allocation away.
        asm volatile("" : : "r"(probe.data()) : "memory");
    }
    const size_t afterProbe = testsupport::Allocations();
    // Each sum takes in a present key, a missing one and one of the other type. The last two give
    // 0, so the ints add up to 1 and the floats to 1.5.
    const int a = prefs->GetInt(p) + prefs->GetInt(m) + prefs->GetInt(pf);
    const float b = prefs->GetFloat(pf) + prefs->GetFloat(m) + prefs->GetFloat(p);
    const bool c = prefs->HasKey(p) && !prefs->HasKey(m);
    // Read before the first assertion, so that nothing gtest allocates is counted.
    const size_t end = testsupport::Allocations();

    // The 100-character string must have counted as exactly one allocation; otherwise the zero
    // checked next would prove nothing.
    ASSERT_EQ(afterProbe - start, 1u) << "allocation counter is not in effect";
    EXPECT_EQ(end - afterProbe, 0u);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1.5f);
    EXPECT_TRUE(c);
}
