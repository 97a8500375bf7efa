/*
 * Checks how mesh renderers are switched and which material they wear, then how the main camera is
 * chosen. Materials are shared assets: a change made through one renderer shows on every renderer
 * with that material, until OwnMaterial gives a renderer a copy of its own. Tests that need
 * materials start with BootWithMaterials, which has to come after their scenes are added and
 * before any renderer is looked up.
 */
#include <gtest/gtest.h>

#include "platform/engine/Presentation.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

class MeshRendererTest : public enginetest::EngineFixture {
   protected:
    // An engine whose assets hold two materials, booted into the scene added last.
    void BootWithMaterials() {
        // The engine is made by hand because the materials must be added between its construction
        // and its boot, when the scene's material names are looked up. Both materials start with
        // the sand texture, so a later snow texture can only come from a test's own change. The
        // texture pointers refer to this engine's assets and are of no use after it.
        eng = std::make_unique<engine::Engine>(
            engine::EngineOptions{.scenes = &library, .prefs = prefs.get(), .output = [this](const std::string& line) {
                                      printed.push_back(line);
                                  }});
        sand = &eng->assets.AddTexture("Sand");
        snow = &eng->assets.AddTexture("Snow");
        eng->assets.AddMaterial("Body", sand);
        eng->assets.AddMaterial("Track", sand);
        eng->Boot();
    }
    engine::MeshRenderer& Renderer(const std::string& node) {
        return *NodeAt(node).GetComponent<engine::MeshRenderer>();
    }
    const engine::Texture* sand = nullptr;
    const engine::Texture* snow = nullptr;
};

TEST_F(MeshRendererTest, RenderersOfANodeAndAllItsChildrenSwitchTogether) {
    AddScene("Main", R"({"nodes": [
        {"name": "Pickup", "components": [{"type": "MeshRenderer"}], "children": [
            {"name": "Box", "components": [{"type": "MeshRenderer"}, {"type": "MeshRenderer"}]},
            {"name": "Hidden", "active": false, "children": [{"name": "Deep", "components": [{"type": "MeshRenderer"}]}]}
        ]},
        {"name": "Other", "components": [{"type": "MeshRenderer"}]}
    ]})");
    Boot();
    engine::Node& pickup = NodeAt("Pickup");
    std::vector<engine::MeshRenderer*> tree;
    // Held in a std::function so that the lambda can call itself for the children.
    std::function<void(engine::Node&)> gather = [&](engine::Node& n) {
        for (const auto& c : n.Components())
            if (auto* r = dynamic_cast<engine::MeshRenderer*>(c.get())) tree.push_back(r);
        for (const auto& child : n.Children()) gather(*child);
    };
    gather(pickup);
    // One renderer on Pickup, two on Box and one on Deep. Deep sits under an inactive node, so the
    // switch has to reach hidden children and more than one renderer per node.
    ASSERT_EQ(tree.size(), 4u);

    engine::SetRenderersEnabled(pickup, false);
    for (auto* r : tree) EXPECT_FALSE(r->IsEnabled()) << r->GetNode().Name();
    EXPECT_TRUE(Renderer("Other").IsEnabled()) << "only the node's own tree";
    engine::SetRenderersEnabled(pickup, true);
    for (auto* r : tree) EXPECT_TRUE(r->IsEnabled()) << r->GetNode().Name();
}

TEST_F(MeshRendererTest, ASharedMaterialIsWornEverywhereAndAnOwnCopyOnlyByItsRenderer) {
    AddScene("Garage",
             R"({"nodes": [{"name": "Model", "components": [{"type": "MeshRenderer", "material": "Body"}]}]})");
    AddScene("Mission", R"({"nodes": [
        {"name": "Tank", "components": [{"type": "MeshRenderer", "material": "Body"}]},
        {"name": "LeftTrack", "components": [{"type": "MeshRenderer", "material": "Track"}]},
        {"name": "RightTrack", "components": [{"type": "MeshRenderer", "material": "Track"}]}
    ]})");
    BootWithMaterials();
    // Garage is the running scene at this point. The write goes through the renderer into the
    // shared asset, which belongs to the engine and so outlives the scene.
    Renderer("Model").material->texture = snow;  // the garage paints the skin
    eng->scenes.LoadScene("Mission");
    // The requested scene is in place once this frame has run.
    eng->Frame();
    EXPECT_EQ(Renderer("Tank").material->texture, snow) << "the mission wears the skin";

    engine::Material& own = Renderer("LeftTrack").OwnMaterial();
    // Had the first call handed out the shared material, this scroll would also show on RightTrack
    // and on the asset, which are both checked below.
    own.offsetY += 0.25f;
    EXPECT_EQ(&Renderer("LeftTrack").OwnMaterial(), &own) << "one copy per renderer";
    EXPECT_EQ(Renderer("LeftTrack").material.asset, &own);
    EXPECT_EQ(own.texture, sand) << "the copy starts as the shared material";
    EXPECT_FLOAT_EQ(Renderer("RightTrack").material->offsetY, 0) << "the other track keeps the shared material";
    EXPECT_FLOAT_EQ(eng->assets.GetMaterial("Track")->offsetY, 0);
}

TEST_F(MeshRendererTest, AnOwnCopyFollowsAMaterialPutOnTheRendererAfterIt) {
    AddScene("Main",
             R"({"nodes": [{"name": "Track", "components": [{"type": "MeshRenderer", "material": "Track"}]}]})");
    BootWithMaterials();
    engine::MeshRenderer& r = Renderer("Track");
    r.OwnMaterial().offsetY = 0.5f;
    engine::Material* body = eng->assets.GetMaterial("Body");
    r.material.asset = body;
    // The renderer already had a copy of Track, but its material was replaced since, so the copy
    // must now be taken from Body, with Body's offset of 0 and not the earlier 0.5.
    engine::Material& own = r.OwnMaterial();
    EXPECT_NE(&own, body) << "the shared material is never the renderer's own";
    EXPECT_EQ(r.material.asset, &own) << "what the renderer wears is the copy that scrolls";
    EXPECT_EQ(own.name, "Body");
    EXPECT_FLOAT_EQ(own.offsetY, 0);
}

}  // namespace

namespace {

class CameraTest : public enginetest::EngineFixture {};

TEST_F(CameraTest, TheMainCameraIsTheTaggedOneElseTheFirstShown) {
    AddScene("Main", R"({"nodes": [
        {"name": "Off", "active": false, "tag": "MainCamera", "components": [{"type": "Camera"}]},
        {"name": "Overview", "components": [{"type": "Camera", "fieldOfView": 40}]},
        {"name": "Rig", "children": [{"name": "Chase", "tag": "MainCamera", "components": [{"type": "Camera"}]}]}
    ]})");
    Boot();
    engine::Node& chase = NodeAt("Chase");
    ASSERT_NE(engine::Camera::Main(*eng), nullptr);
    // Off has the tag too and comes first, but it is inactive and is passed over. Chase wins over
    // the earlier, untagged Overview because of its tag, even as a child node.
    EXPECT_EQ(&engine::Camera::Main(*eng)->GetNode(), &chase);
    chase.SetActive(false);
    ASSERT_NE(engine::Camera::Main(*eng), nullptr);
    EXPECT_EQ(&engine::Camera::Main(*eng)->GetNode(), &NodeAt("Overview"));
    EXPECT_EQ(engine::Camera::Main(*eng)->fieldOfView, 40);
    // Overview was the last camera in use; with its component disabled there is none left, and
    // Main returns null, which callers have to expect.
    NodeAt("Overview").GetComponent<engine::Camera>()->SetEnabled(false);
    EXPECT_EQ(engine::Camera::Main(*eng), nullptr);
}

}  // namespace
