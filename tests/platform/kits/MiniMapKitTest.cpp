/*
 * Boots small JSON scenes and checks which markers the mini map lists, in what order and at which
 * positions. Map() turns the shown markers into strings, so one comparison covers membership,
 * order, kind and place. Both tests build a scene, boot it, then change nodes or markers and read
 * the map again without running a frame, so changes must show at once.
 */
#include "platform/kits/MiniMapKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

class MiniMapKitTest : public enginetest::EngineFixture {
   protected:
    MiniMapKitTest() { RegisterGameTypes(engine::TypeRegistry::Global()); }

    // "NAME KIND x,z" for every marker on the map, in the order the map gives them.
    std::vector<std::string> Map() const {
        std::vector<std::string> out;
        for (const MiniMapKit::MapMarker* m : MiniMapKit::MapMarker::ShownMarkers(*eng)) {
            engine::Vec3 p = m->Position();
            out.push_back(m->GetNode().Name() + " " + m->kind + " " + std::to_string(int(p.x)) + "," +
                          std::to_string(int(p.z)));
        }
        return out;
    }
    MiniMapKit::MapMarker& Marker(const std::string& node) {
        return *NodeAt(node).GetComponent<MiniMapKit::MapMarker>();
    }
};

TEST_F(MiniMapKitTest, MapShowsMarkersInTreeOrderAtTheirNodes) {
    AddScene("Main", R"({"nodes": [
        {"name": "Level", "position": [100, 0, 0], "children": [
            {"name": "Unit", "position": [5, 0, 7], "components": [{"type": "MiniMapKit::MapMarker"}]},
            {"name": "Base", "position": [-5, 0, 2], "components": [{"type": "MiniMapKit::MapMarker", "kind": "base", "color": "#ff0000"}]},
            {"name": "Hidden", "active": false, "components": [{"type": "MiniMapKit::MapMarker"}]},
            {"name": "Off", "components": [{"type": "MiniMapKit::MapMarker", "enabled": false}]}]},
        {"name": "Tank", "position": [1, 0, 1], "components": [{"type": "MiniMapKit::MapMarker", "kind": "player"}]}]})");
    Boot();
    // Positions are world ones: Unit is 100 + 5 = 105 and Base 100 - 5 = 95. Level's children come
    // before Tank, the inactive node and the disabled marker are left out, and a marker without a
    // kind is an enemy.
    EXPECT_EQ(Map(), (std::vector<std::string>{"Unit enemy 105,7", "Base base 95,2", "Tank player 1,1"}));
    EXPECT_EQ(Marker("Base").color, "#ff0000");
    NodeAt("Unit").SetLocalPosition({9, 0, 9});
    EXPECT_EQ(Map().front(), "Unit enemy 109,9") << "it follows its node";
}

TEST_F(MiniMapKitTest, DestroyedMarkerLeavesTheMapForGoodAndTheUnitStays) {
    AddScene("Main", R"({"nodes": [
        {"name": "Unit", "components": [{"type": "MiniMapKit::MapMarker"}]},
        {"name": "Base", "components": [{"type": "MiniMapKit::MapMarker", "kind": "base"}]}]})");
    Boot();
    Marker("Unit").DestroyMarker();
    EXPECT_EQ(Map(), (std::vector<std::string>{"Base base 0,0"}));
    EXPECT_TRUE(NodeAt("Unit").ActiveInHierarchy());
    engine::Node& unit = NodeAt("Unit");
    // Neither enabling the component nor switching its node off and on may bring a destroyed
    // marker back.
    Marker("Unit").SetEnabled(true);
    unit.SetActive(false);
    unit.SetActive(true);
    EXPECT_EQ(Map().size(), 1u) << "a wreck stays off the map";
    NodeAt("Base").Destroy();
    EXPECT_TRUE(Map().empty());
}

}  // namespace
