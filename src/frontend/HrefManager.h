#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"

// A link the rich-text label may carry: the name written in its text and the page it opens.
struct HyperLinkDetails {
    static void Describe(engine::RecordBuilder<HyperLinkDetails>& r);
    std::string hyperlinkName;
    std::string hyperlinkURL;
};

// Opens the page of a link tapped in the rich-text label on its own node.
class HrefManager : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<HrefManager>& c);

    std::vector<HyperLinkDetails> hyperLinkDetails;

    void OnHrefClick(std::string hrefName);

   protected:
    void Start() override;
    void OnDisable() override;
};
