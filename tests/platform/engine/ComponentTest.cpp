/*
 * Checks that ComponentAs, which remembers its answer for each class, agrees with dynamic_cast for
 * exact, base and unrelated types. One node carries two test classes, one derived from the other,
 * and two engine colliders, so the target types meet components that fit and ones that do not.
 */
#include "platform/engine/Component.h"

#include <gtest/gtest.h>

#include "platform/engine/Physics.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

class CastBase : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<CastBase>&) {}
};
// Derives from CastBase, not straight from Component, so a cast to CastBase must succeed for a
// class other than CastBase itself.
class CastDerived : public CastBase {
   public:
    static void Describe(engine::ClassBuilder<CastDerived>&) {}
};

class ComponentTest : public enginetest::EngineFixture {
   protected:
    ComponentTest() {
        // Registered before AddScene, which looks the type names up while it parses the scene.
        engine::TypeRegistry::Global().Register<CastBase>("CastBase");
        engine::TypeRegistry::Global().Register<CastDerived>("CastDerived");
    }
};

// The remembered answers are per class: asked twice, in either order, each component answers as
// dynamic_cast does, and a node finds the component of the type it is asked for.
TEST_F(ComponentTest, ComponentAsAnswersAsDynamicCastDoesEveryTimeItIsAsked) {
    AddScene("Main", R"({"nodes": [{"name": "N", "components": [{"type": "CastDerived"}, {"type": "CastBase"},
        {"type": "BoxCollider"}, {"type": "SphereCollider"}]}]})");
    Boot();
    engine::Node& n = NodeAt("N");
    // The second round has to get the same answers from what the first left remembered.
    for (int round = 0; round < 2; ++round) {
        for (const auto& owned : n.Components()) {
            engine::Component* c = owned.get();
            SCOPED_TRACE(std::string(c->TypeName()) + " round " + std::to_string(round));
            EXPECT_EQ(engine::ComponentAs<CastBase>(c), dynamic_cast<CastBase*>(c));
            EXPECT_EQ(engine::ComponentAs<CastDerived>(c), dynamic_cast<CastDerived*>(c));
            EXPECT_EQ(engine::ComponentAs<engine::Collider>(c), dynamic_cast<engine::Collider*>(c));
            EXPECT_EQ(engine::ComponentAs<const engine::BoxCollider>(static_cast<const engine::Component*>(c)),
                      dynamic_cast<const engine::BoxCollider*>(c));
        }
    }
    EXPECT_EQ(n.GetComponent<CastBase>(), n.Components()[0].get()) << "the derived one comes first";
    EXPECT_EQ(n.GetComponent<CastDerived>(), n.Components()[0].get());
    EXPECT_EQ(n.GetComponent<engine::SphereCollider>(), n.Components()[3].get());
    EXPECT_EQ(engine::ComponentAs<CastBase>(static_cast<engine::Component*>(nullptr)), nullptr);
}

}  // namespace
