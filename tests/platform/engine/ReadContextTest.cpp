/*
 * Checks that a key pushed onto a read context's JSON pointer is spelt out once an error or a
 * nested scope needs it, and taken off again afterwards. The context offers no nodes, templates or
 * assets; the errors gather in a local vector, and their pointers are compared in the order they
 * were reported.
 */
#include <gtest/gtest.h>

#include "platform/engine/Reflection.h"

namespace {

class Context : public engine::ReadContext {
   public:
    engine::Node* FindNode(const std::string&) override { return nullptr; }
    const engine::TemplateDesc* FindTemplate(const std::string&) override { return nullptr; }
    engine::Assets& GetAssets() override { throw std::logic_error("no assets"); }
};

std::vector<std::string> Pointers(const std::vector<engine::LoadError>& errors) {
    std::vector<std::string> out;
    for (const auto& e : errors) out.push_back(e.pointer);
    return out;
}

TEST(ReadContextTest, ALazyKeyIsSpeltOnlyWhenAnErrorOrAnInnerScopeNeedsIt) {
    std::vector<engine::LoadError> errors;
    Context ctx;
    ctx.errors = &errors;
    ctx.pointer = "/nodes/0";
    {
        engine::ReadContext::LazyScope quiet(ctx, "name");
        EXPECT_EQ(ctx.pointer, "/nodes/0") << "a read without an error spells nothing";
    }
    {
        // The expected pointer holds ~ as ~0 and / as ~1, the JSON Pointer escapes, so this key
        // stays one step.
        engine::ReadContext::LazyScope field(ctx, "a/b~c");
        ctx.ErrorMessage("first");
        engine::ReadContext::Scope item(ctx, size_t(2));
        ctx.ErrorMessage("second");
    }
    {
        engine::ReadContext::LazyScope field(ctx, "list");
        engine::ReadContext::Scope item(ctx, size_t(0));
        engine::ReadContext::LazyScope inner(ctx, "weight");
        ctx.ErrorMessage("third");
    }
    // With the scopes closed, the pointer must be back at /nodes/0.
    ctx.ErrorMessage("fourth");
    EXPECT_EQ(Pointers(errors), (std::vector<std::string>{"/nodes/0/a~1b~0c", "/nodes/0/a~1b~0c/2",
                                                          "/nodes/0/list/0/weight", "/nodes/0"}));
}

}  // namespace
