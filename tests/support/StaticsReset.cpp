// Every test starts from the game's statics as they were before the first test ran: the Instance
// fields, the shared counters and the hooks that registration installs. The first reset describes
// every class, so the values put back are the ones the program started with.

#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "platform/engine/TypeRegistry.h"

namespace {

class StaticsReset : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        engine::TypeRegistry& registry = engine::TypeRegistry::Global();
        RegisterGameTypes(registry);
        registry.ResetStatics();
    }
};

const bool installed = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new StaticsReset);
    return true;
}();

}  // namespace
