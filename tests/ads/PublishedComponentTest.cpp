/*
 * Tests calling an operation by name on the component that a class publishes in a static
 * reference. The answer separates two situations: a class or component that is absent gives false
 * and no log, while a name or signature that does not fit a registered class throws. A small probe
 * class plays the receiver and logs the node it was called on.
 */
#include "ads/PublishedComponent.h"

#include <gtest/gtest.h>

#include "tests/platform/engine/EngineFixture.h"

namespace {

// Stands for a class of another folder that publishes itself, as the mission timer does.
class PublishedProbe : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<PublishedProbe>& c) {
        c.Static("Instance", &Instance).Op("Grant", &PublishedProbe::Grant).Op("Take", &PublishedProbe::Take);
    }
    // Filled in Awake, so it refers to a component only in a scene that holds the probe.
    static inline engine::Ref<PublishedProbe> Instance;
    void Grant() { Log("granted to " + GetNode().Name()); }
    void Take(int) {}

   protected:
    void Awake() override { Instance = this; }
};

class PublishedComponentTest : public enginetest::EngineFixture {
   protected:
    PublishedComponentTest() {
        engine::TypeRegistry::Global().Register<PublishedProbe>("PublishedComponentTestProbe");
        // Both root nodes have the same name and only the second holds the probe, so a lookup by
        // node name could end at the wrong one. The log must say \"Two\".
        AddScene("A", R"({"nodes": [{"name": "Same", "children": [{"name": "One"}]},
                                    {"name": "Same", "children": [{"name": "Two", "components":
                                        [{"type": "PublishedComponentTestProbe"}]}]}]})");
        AddScene("B", R"({"nodes": []})");
    }
};

TEST_F(PublishedComponentTest, CallsTheOperationOnThePublishedComponent) {
    Boot();
    // Drops what the boot logged, so the exact comparison below sees this call alone.
    TakeLogs();
    EXPECT_TRUE(CallPublished(*eng, "PublishedComponentTestProbe", "Instance", "Grant"));
    EXPECT_EQ(TakeLogs(), std::vector<std::string>{"granted to Two"});
}

TEST_F(PublishedComponentTest, NothingWhenTheClassOrItsComponentIsMissing) {
    Boot("B");
    EXPECT_FALSE(CallPublished(*eng, "PublishedComponentTestProbe", "Instance", "Grant"))
        << "no component in this scene";
    EXPECT_FALSE(CallPublished(*eng, "NoSuchClassInThisGame", "Instance", "Grant"));
    EXPECT_EQ(TakeLogs(), std::vector<std::string>{});
}

TEST_F(PublishedComponentTest, AWiringFaultThrows) {
    Boot();
    // Three separate faults: a static that is not registered, an operation that is not registered,
    // and one that needs an argument the call cannot give.
    EXPECT_THROW(CallPublished(*eng, "PublishedComponentTestProbe", "_instance", "Grant"), std::logic_error);
    EXPECT_THROW(CallPublished(*eng, "PublishedComponentTestProbe", "Instance", "Missing"), std::logic_error);
    EXPECT_THROW(CallPublished(*eng, "PublishedComponentTestProbe", "Instance", "Take"), std::logic_error);
}

}  // namespace
