// PrefStore in the browser, on localStorage: the store's behaviour tests (PrefStoreBehaviour.h)
// against it and the in-memory store, and what only the browser's store does. Built by the web
// preset and run in headless chromium by tests/web/web_test.mjs (case "store").
#include <emscripten.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "platform/store/PrefStore.h"
#include "tests/support/AllocationCounter.h"

using store::PrefStore;
using store::StoreError;

// clang-format off
EM_JS(char*, sd_test_item, (const char* key), {
    var v = window.localStorage.getItem(UTF8ToString(key));
    return allocateUTF8(v === null ? "(none)" : v);
});
EM_JS(void, sd_test_set_item, (const char* key, const char* value), {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
});
EM_JS(void, sd_test_clear, (), { window.localStorage.clear(); });
// Storage refuses every write from now on, as a full one does; and takes them again.
EM_JS(void, sd_test_refuse, (int on), {
    if (on) {
        // Keeps the browser's own function from the first call only. Without the || a second
        // refusal would save the throwing replacement, and storage could never be restored.
        Module.sdRealSetItem = Module.sdRealSetItem || Storage.prototype.setItem;
        // Replaced on the prototype, so that localStorage picks it up whichever code makes the
        // call.
        Storage.prototype.setItem = function() {
            throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
        };
    } else if (Module.sdRealSetItem) {
        Storage.prototype.setItem = Module.sdRealSetItem;
    }
});
// clang-format on

namespace {

// The script side returns a string allocated on the C heap, so it is copied and then freed here.
// An absent item comes back as "(none)".
std::string Item(const std::string& key) {
    char* text = sd_test_item(key.c_str());
    std::string out = text;
    std::free(text);
    return out;
}

enum class Kind { LocalStorage, InMemory };

// Fixture for the shared tests included below it, which run once for each Kind. The include has to
// follow this class because its tests are built on it.
class PrefStoreBehaviour : public testing::TestWithParam<Kind> {
   protected:
    void SetUp() override {
        // localStorage outlives a test, so it is emptied before the store opens and could load
        // what an earlier test left.
        sd_test_clear();
        prefs = Open();
    }
    std::unique_ptr<PrefStore> Open() {
        return GetParam() == Kind::LocalStorage ? PrefStore::Open("steeldune", warnings) : PrefStore::OpenInMemory();
    }
    // The browser's store is opened again, so values must come back from localStorage.
    void Reload() {
        // An in-memory store has nowhere to reload from, so reopening it would lose the values the
        // test expects to find.
        if (GetParam() != Kind::LocalStorage) return;
        prefs.reset();
        prefs = Open();
    }
    // Declared before prefs, so it is destroyed after the store that was given it for its
    // warnings.
    std::ostringstream warnings;
    std::unique_ptr<PrefStore> prefs;
};

#include "tests/platform/store/PrefStoreBehaviour.h"

INSTANTIATE_TEST_SUITE_P(Stores, PrefStoreBehaviour, testing::Values(Kind::LocalStorage, Kind::InMemory),
                         [](const auto& info) {
                             return info.param == Kind::LocalStorage ? "LocalStorage" : "InMemory";
                         });

class PrefStoreWeb : public testing::Test {
   protected:
    void SetUp() override { sd_test_clear(); }
    // Runs even when a test stops early; otherwise the refusing setItem would stay in place for
    // the tests that follow.
    void TearDown() override { sd_test_refuse(0); }
    std::ostringstream warnings;
};

TEST_F(PrefStoreWeb, EachSetIsOneItemUnderTheFolderName) {
    // Only the last part of the path goes into the item names, which become "steeldune." plus the
    // key.
    auto prefs = PrefStore::Open("/data/steeldune", warnings);
    prefs->SetInt("TotalCoin", 250);
    EXPECT_EQ(Item("steeldune.TotalCoin"), "i250");
    prefs->SetFloat("Volume", 0.5f);
    // The first letter gives the type and the rest the value. Floats are written in hexadecimal,
    // which is exact: 0x1p-1 is 1 × 2^-1, or 0.5. Setting an int under the same key then replaces
    // both type and value.
    EXPECT_EQ(Item("steeldune.Volume"), "f0x1p-1");
    prefs->SetInt("Volume", -3);
    EXPECT_EQ(Item("steeldune.Volume"), "i-3");
    EXPECT_EQ(warnings.str(), "");
}

TEST_F(PrefStoreWeb, OtherGamesAndForeignItemsAreLeftAlone) {
    sd_test_set_item("other.TotalCoin", "i9");
    // Items under the game's own prefix that do not parse count as absent: trailing text, a number
    // too large for 32 bits, no type letter, and a float that is not a number. The valid "i4"
    // beside them must still load.
    sd_test_set_item("steeldune.Broken", "i12x");
    sd_test_set_item("steeldune.Huge", "i99999999999");
    sd_test_set_item("steeldune.Text", "hello");
    sd_test_set_item("steeldune.Nan", "fnan");
    sd_test_set_item("steeldune.Level", "i4");
    auto prefs = PrefStore::Open("steeldune", warnings);
    EXPECT_FALSE(prefs->HasKey("TotalCoin"));
    EXPECT_FALSE(prefs->HasKey("Broken"));
    EXPECT_FALSE(prefs->HasKey("Huge"));
    EXPECT_FALSE(prefs->HasKey("Text"));
    EXPECT_FALSE(prefs->HasKey("Nan"));
    EXPECT_EQ(prefs->GetInt("Level"), 4);
    // The same key as the other game's item, but written under this store's own prefix.
    prefs->SetInt("TotalCoin", 1);
    EXPECT_EQ(Item("other.TotalCoin"), "i9");
    EXPECT_EQ(Item("steeldune.Text"), "hello");
}

TEST_F(PrefStoreWeb, RefusedStorageIsReportedOnceAndTheGameGoesOnInMemory) {
    auto prefs = PrefStore::Open("steeldune", warnings);
    prefs->SetInt("LevelOpen", 2);
    sd_test_refuse(1);
    // A refused write must not throw, and the new value must still be readable from memory for the
    // rest of the session.
    EXPECT_NO_THROW(prefs->SetInt("LevelOpen", 3));
    EXPECT_NO_THROW(prefs->SetInt("TotalCoin", 100));
    EXPECT_NO_THROW(prefs->SetFloat("Volume", 0.25f));
    EXPECT_EQ(prefs->GetInt("LevelOpen"), 3);
    EXPECT_EQ(prefs->GetInt("TotalCoin"), 100);
    EXPECT_EQ(prefs->GetFloat("Volume"), 0.25f);
    const std::string said = warnings.str();
    EXPECT_NE(said.find("refused to save \"LevelOpen\""), std::string::npos) << said;
    EXPECT_NE(said.find("QuotaExceededError"), std::string::npos) << said;
    // The search starts at 1 to pass over the word that opens the first report; finding it again
    // would mean a second one.
    EXPECT_EQ(said.find("Warning", 1), std::string::npos) << "reported more than once: " << said;
    // What was saved before the refusal is still there for the next session.
    sd_test_refuse(0);
    // The item still holds the 2 from before the refusal, although GetInt already returned 3.
    // TotalCoin was first set during the refusal, so it has no item at all.
    EXPECT_EQ(Item("steeldune.LevelOpen"), "i2");
    EXPECT_EQ(Item("steeldune.TotalCoin"), "(none)");
}

}  // namespace
