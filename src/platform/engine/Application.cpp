#include "platform/engine/Application.h"

#include "platform/engine/Engine.h"

namespace engine {

void Application::OpenURL(const std::string& url) {
    // Links come from scene files; only web addresses are ever handed to a browser.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        engine.Log("refused to open a link that is not http or https: " + url);
        return;
    }
    engine.Print("[url] " + url);
}

void Application::Quit() {
    if (quit) return;
    quit = true;
    engine.Print("[quit]");
}

}  // namespace engine
