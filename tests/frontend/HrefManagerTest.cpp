/*
 * Checks that tapping a named link in a label opens the matching entry of HrefManager's list. Each
 * test loads the same small scene, runs one frame, taps links by name on the label and then reads
 * the printed url lines. The taps go straight to the component, so a test can use names that the
 * label's text does not contain.
 */
#include "frontend/HrefManager.h"

#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "platform/engine/Widgets.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

class HrefManagerTest : public enginetest::EngineFixture {
   protected:
    HrefManagerTest() { RegisterGameTypes(engine::TypeRegistry::Global()); }
    engine::LinkText& Label() { return *eng->Roots()[0]->GetComponent<engine::LinkText>(); }
    // Keeps the lines that start with "[url] " and cuts off those six characters, leaving the bare
    // addresses in the order they were opened.
    std::vector<std::string> Urls() const {
        std::vector<std::string> urls;
        for (const auto& line : printed)
            if (line.rfind("[url] ", 0) == 0) urls.push_back(line.substr(6));
        return urls;
    }
};

// "rules" appears twice to show that the first entry wins, and "shell" has an address that is not
// a web page.
const char* kScene = R"({"nodes": [{"name": "Terms", "components": [
    {"type": "LinkText", "text": "<link=rules>Rules</link> <link=help>Help</link>"},
    {"type": "HrefManager", "hyperLinkDetails": [
        {"hyperlinkName": "rules", "hyperlinkURL": "https://example.org/rules"},
        {"hyperlinkName": "help", "hyperlinkURL": "https://example.org/help"},
        {"hyperlinkName": "rules", "hyperlinkURL": "https://example.org/second"},
        {"hyperlinkName": "shell", "hyperlinkURL": "file:///etc/passwd"}]}]}]})";

TEST_F(HrefManagerTest, OpensTheFirstEntryOfTheTappedName) {
    AddScene("Links", kScene);
    Boot();
    eng->Frames(1);
    Label().TapLink("rules");
    Label().TapLink("help");
    // Names are matched with case: "Help" finds no entry and opens nothing, yet the tap is still
    // logged.
    Label().TapLink("Help");
    EXPECT_EQ(Urls(), (std::vector<std::string>{"https://example.org/rules", "https://example.org/help"}));
    EXPECT_EQ(TakeLogs(), (std::vector<std::string>{"Click on the rules", "Click on the help", "Click on the Help"}));
}

TEST_F(HrefManagerTest, OnlyWebPagesAreOpened) {
    AddScene("Links", kScene);
    Boot();
    eng->Frames(1);
    // The name does match an entry, so it is the kind of address that keeps it from being opened.
    Label().TapLink("shell");
    EXPECT_EQ(Urls(), std::vector<std::string>{});
}

TEST_F(HrefManagerTest, AHiddenLabelNoLongerListens) {
    AddScene("Links", kScene);
    Boot();
    eng->Frames(1);
    eng->Roots()[0]->SetActive(false);
    Label().TapLink("rules");
    EXPECT_EQ(Urls(), std::vector<std::string>{});
}

}  // namespace
