#include <string>

#include "platform/engine/SceneParser.h"

namespace engine::scenefile {

namespace {

// Far above any real scene (the largest has a few hundred nodes), far below what would exhaust
// memory: templates copied into templates multiply, so a small file could expand without end.
constexpr size_t kMaxSceneNodes = 100000;
constexpr size_t kMaxSceneValues = 1000000;  // JSON values in component fields, each copy counted
// Nodes are built and torn down recursively; templates inside templates nest without a bracket.
constexpr size_t kMaxNodeDepth = 128;

}  // namespace

size_t CountValues(const json& j) {
    size_t n = 1;
    if (j.is_structured())
        for (const auto& v : j) n += CountValues(v);
    return n;
}

bool SceneParser::Exceeds(const Size& more, const std::string& copyOf) {
    std::string expected;
    if (total.nodes + more.nodes > kMaxSceneNodes)
        expected =
            "a scene of at most " + std::to_string(kMaxSceneNodes) + " nodes once templates are expanded, found more";
    else if (total.values + more.values > kMaxSceneValues)
        expected = "a scene of at most " + std::to_string(kMaxSceneValues) +
                   " field values once templates are expanded, found more";
    else if (depth - 1 + more.depth > kMaxNodeDepth)
        expected =
            "nodes nested at most " + std::to_string(kMaxNodeDepth) + " deep once templates are expanded, found deeper";
    if (expected.empty()) {
        total.nodes += more.nodes;
        total.values += more.values;
        return false;
    }
    if (!expansionStopped)
        ctx.ErrorMessage("expected " + expected +
                         (copyOf.empty() ? std::string() : " at this copy of " + Quoted(copyOf)));
    expansionStopped = true;
    return true;
}

}  // namespace engine::scenefile
