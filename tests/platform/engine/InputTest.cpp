#include "platform/engine/Input.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "platform/engine/KeyCodes.h"

namespace {

using engine::Input;
using engine::KeyIdentity;

std::string Code(const KeyIdentity& k) { return std::to_string(k.code); }

// Whatever spelling queues a key, every reader sees it under both: pressed by name, read by code,
// and the other way round; held by one and released by the other.
TEST(InputTest, AKeyIsOneKeyByItsNameOrItsCode) {
    for (const KeyIdentity& k : engine::kKeyIdentities) {
        const std::string name(k.name), code = Code(k);
        for (const auto& [queued, read] : {std::pair{name, code}, std::pair{code, name}}) {
            SCOPED_TRACE(queued + " read as " + read);
            Input in;
            in.QueueKeyPress(queued);
            in.BeginFrame();
            EXPECT_TRUE(in.GetKeyDown(read));
            EXPECT_TRUE(in.GetKey(read));
            EXPECT_TRUE(in.GetKey(queued));
            in.BeginFrame();
            EXPECT_TRUE(in.GetKeyUp(read));
            EXPECT_FALSE(in.GetKey(read));
        }
        Input in;
        in.QueueKey(name, true);
        in.QueueKey(code, true);
        in.BeginFrame();
        EXPECT_TRUE(in.GetKeyDown(name)) << "down once, however many spellings pressed it";
        in.QueueKey(code, false);
        in.BeginFrame();
        EXPECT_TRUE(in.GetKeyUp(name)) << name;
        EXPECT_FALSE(in.GetKey(name)) << name << ": let go by its code";
    }
}

TEST(InputTest, TheBackKeyIsEscapeAndKeyCode27) {
    Input in;
    in.QueueKeyPress("27");
    in.BeginFrame();
    EXPECT_TRUE(in.GetKeyDown(engine::kBackKey));
    EXPECT_FALSE(in.GetKey("Space")) << "another key is another key";
}

// A spelling no key has would be a key nobody ever reads: asking for it, or queueing it, throws
// and says which key was meant when only the case differs.
TEST(InputTest, ASpellingThatNamesNoKeyThrows) {
    struct Case {
        const char* spelling;
        const char* message;
    };
    const Case cases[] = {
        {"escape", "unknown key \"escape\"; did you mean \"Escape\"?"},
        {"left shift", "unknown key \"left shift\"; did you mean \"Left Shift\"?"},
        {"Enter",
         "unknown key \"Enter\": a key goes by its name in the key table (Space, Escape, W, ...) or by its "
         "code (27)"},
        {"027", "unknown key \"027\""},
        {"", "unknown key \"\""},
        {"28", "unknown key \"28\""},
    };
    for (const Case& c : cases) {
        Input in;
        try {
            (void)in.GetKey(c.spelling);
            ADD_FAILURE() << c.spelling << " was read";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
        EXPECT_THROW(in.QueueKeyPress(c.spelling), std::invalid_argument) << c.spelling;
        EXPECT_THROW(in.QueueKey(c.spelling, false), std::invalid_argument) << c.spelling;
    }
}

// Each spelling names one key: no two keys share a name or a code, and no name is another key's
// code (the digit keys are named by their digit).
TEST(InputTest, EverySpellingNamesOneKey) {
    std::set<std::string> spellings;
    for (const KeyIdentity& k : engine::kKeyIdentities) {
        EXPECT_TRUE(spellings.insert(std::string(k.name)).second) << k.name;
        EXPECT_TRUE(spellings.insert(Code(k)).second) << k.code;
        EXPECT_EQ(engine::FindKeyIdentity(k.name), &k) << k.name;
        EXPECT_EQ(engine::FindKeyIdentity(Code(k)), &k) << k.code;
    }
    EXPECT_EQ(engine::KeyNamed("Escape")->code, 27);
}

}  // namespace
