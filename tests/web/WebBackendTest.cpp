// The browser backend's pure parts: which links may open a tab, and the browser's key codes as the
// key map names them. Built into the web preset's test program with the store's tests.
#include <gtest/gtest.h>

#include <string>

#include "app/KeyMap.h"
#include "app/web/WebBackend.h"

namespace {

TEST(WebBackend, OnlyHttpAndHttpsLinksOpenATab) {
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://example.org/terms", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"https://", false},
        {"javascript:alert(1)", false},
        {"data:text/html,hi", false},
        {"file:///etc/passwd", false},
        {"//example.org", false},
        {"", false},
        {" https://example.org", false},
        {"httpx://example.org", false},
    };
    for (const Case& c : cases) EXPECT_EQ(web::OpensInTab(c.url), c.opens) << c.url;
}

TEST(WebBackend, BrowserKeyCodesAreTheKeyMapsNames) {
    struct Case {
        const char* code;
        const char* name;
    } cases[] = {
        {"KeyW", "W"},         {"KeyQ", "Q"},      {"Digit1", "1"},      {"Digit5", "5"}, {"ArrowUp", "Up"},
        {"ArrowLeft", "Left"}, {"Space", "Space"}, {"Escape", "Escape"}, {"Tab", "Tab"},  {"ShiftLeft", "Left Shift"},
        {"F9", "F9"},          {"KeyWW", ""},      {"Numpad1", ""},      {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(web::KeyMapName(c.code), c.name) << c.code;
    // Every key the map reads has a browser code that names it.
    for (const app::KeyBinding& k : app::KeyMap()) {
        std::string name(k.key->name);
        bool found = false;
        for (std::string code : {"Key" + name, "Digit" + name, "Arrow" + name, name, std::string("ShiftLeft")})
            found = found || web::KeyMapName(code) == name;
        EXPECT_TRUE(found) << name << " cannot be pressed in the browser";
    }
}

}  // namespace
