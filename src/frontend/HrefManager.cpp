/*
 * Opens the matching page when a link in the label on the same node is tapped. Start subscribes to
 * the label, which hands over the name of the tapped link, and OnHrefClick looks that name up in
 * the configured list to find the URL.
 */
#include "frontend/HrefManager.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Widgets.h"

namespace {

// Start adds the listener under this name and OnDisable removes it by the same name, so both must
// keep using one value.
constexpr const char* kListener = "OnHrefClick";

engine::LinkText& Label(const engine::Component& c) {
    auto* label = c.GetNode().GetComponent<engine::LinkText>();
    if (!label) throw engine::NullReferenceError("\"" + c.GetNode().Name() + "\" has no LinkText");
    return *label;
}

}  // namespace

void HyperLinkDetails::Describe(engine::RecordBuilder<HyperLinkDetails>& r) {
    r.Field("hyperlinkName", &HyperLinkDetails::hyperlinkName).Field("hyperlinkURL", &HyperLinkDetails::hyperlinkURL);
}

void HrefManager::Describe(engine::ClassBuilder<HrefManager>& c) {
    c.Configured("hyperLinkDetails", &HrefManager::hyperLinkDetails).Op("OnHrefClick", &HrefManager::OnHrefClick);
}

void HrefManager::Start() {
    Label(*this).onLinkClicked.AddListener(this, kListener, [this](const std::string& name) { OnHrefClick(name); });
}

void HrefManager::OnDisable() {
    if (auto* label = GetNode().GetComponent<engine::LinkText>()) label->onLinkClicked.RemoveListener(this, kListener);
}

// The first entry with an equal name wins, so a later duplicate is never reached. A name that is
// not in the list is logged and opens nothing.
void HrefManager::OnHrefClick(std::string hrefName) {
    Log("Click on the " + hrefName);
    for (const auto& link : hyperLinkDetails)
        if (link.hyperlinkName == hrefName) {
            GetEngine().app.OpenURL(link.hyperlinkURL);
            return;
        }
}
