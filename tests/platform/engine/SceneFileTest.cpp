/*
 * Feeds small scene files and scene lists to the engine and compares the full text of the
 * resulting errors, so wording, JSON pointers, order and number of messages are all part of what
 * is tested. Scene text takes one of two routes: parsing alone, which finds faults of structure,
 * or a build by an engine's scene check, which also reads field values, resolves references and
 * hooks and runs class rules. Some tests then boot a scene and run frames to see what a good or
 * failed load leaves behind. Scene lists are instead read from a real temporary folder. Small
 * component classes supply the fields, operations and rules that the scenes name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Hook.h"
#include "platform/engine/JsonDepth.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using Lines = std::vector<std::string>;

// Target of the references and hooks below. It has one field a scene file may set and one it may
// not, plus one operation with an argument and one without, so each kind of mismatch can be
// provoked.
class SceneFileTarget : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<SceneFileTarget>& c) {
        // Configured opens a field to scene files, while Field describes it as run-time state: the
        // tests expect "hp" in a file to be refused with a message saying so. The parameters of an
        // Op are what hook arguments are checked against, one integer for Fire and none for Reset.
        c.Configured("label", &SceneFileTarget::label)
            .Field("hp", &SceneFileTarget::hp)
            .Op("Fire", &SceneFileTarget::Fire)
            .Op("Reset", &SceneFileTarget::Reset);
    }
    std::string label;
    int hp = 0;
    // There is no lower bound, so from the initial 0 a call of Fire(2) leaves -2, which shows that
    // the call ran exactly once with its argument.
    void Fire(int shots) { hp -= shots; }
    void Reset() { hp = 0; }
};

// Element type of a list field. It is a plain record, not a component, so an unknown key inside an
// entry is reported with the entry's index in the pointer, as in /entries/0.
struct SceneFileEntry {
    int weight = 0;
    static void Describe(engine::RecordBuilder<SceneFileEntry>& r) { r.Field("weight", &SceneFileEntry::weight); }
};

// Carries one configured field of each kind that is read at build time: a number, a reference to a
// component, a reference to a node, a hook and a list of records. A bad value in any of them must
// be reported under that field's own name.
class SceneFileHolder : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<SceneFileHolder>& c) {
        c.Configured("count", &SceneFileHolder::count)
            .Configured("target", &SceneFileHolder::target)
            .Configured("node", &SceneFileHolder::node)
            .Configured("onHit", &SceneFileHolder::onHit)
            .Configured("entries", &SceneFileHolder::entries);
    }
    int count = 0;
    std::vector<SceneFileEntry> entries;
    engine::Ref<SceneFileTarget> target;
    engine::Ref<engine::Node> node;
    engine::Hook onHit;
};

// Registered before the class its reference names.
class SceneFileEarly;
// Has nothing to configure; it exists to be named as the type of a reference. It must be complete
// before SceneFileEarly, which holds a Ref to it.
class SceneFileLater : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<SceneFileLater>&) {}
};
// Its description mentions SceneFileLater through the type of the field alone, so describing it
// does not need the other class to have a registered name yet.
class SceneFileEarly : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<SceneFileEarly>& c) { c.Configured("later", &SceneFileEarly::later); }
    engine::Ref<SceneFileLater> later;
};

// A list indexed by a number that can reach 2 needs three entries.
class SceneFileRuled : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<SceneFileRuled>& c) {
        // Check attaches a rule to the class as a whole. It receives the finished object, unlike
        // the reading of a single field, which sees one value.
        c.Configured("steps", &SceneFileRuled::steps).Check(&SceneFileRuled::Rule);
    }
    std::vector<int> steps;
    // Reports through the context and does not throw, so the check goes on to later components and
    // one pass can list several broken rules.
    static void Rule(const SceneFileRuled& r, engine::ReadContext& ctx) {
        if (r.steps.size() >= 3) return;
        // While this scope is alive, errors carry "steps" at the end of their pointer, giving
        // /nodes/0/components/0/steps. Without it the message would point at the component and not
        // at the field.
        engine::ReadContext::Scope s(ctx, "steps");
        ctx.ErrorMessage("expected at least 3 steps, found " + std::to_string(r.steps.size()));
    }
};

// Its rule reads the steps of the SceneFileRuled on its own node and of the one its field names.
class SceneFileNeighbourRuled : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<SceneFileNeighbourRuled>& c) {
        c.Configured("other", &SceneFileNeighbourRuled::other).Check(&SceneFileNeighbourRuled::Rule);
    }
    engine::Ref<engine::Node> other;
    static void Rule(const SceneFileNeighbourRuled& r, engine::ReadContext& ctx) {
        // Both nodes go through the same test, so one component can raise two errors. The second
        // pointer is null when the field names no node, which is why the next line tests n before
        // using it; a null node then counts as one without steps.
        for (const engine::Node* n : {&r.GetNode(), r.other.Get()}) {
            const auto* ruled = n ? n->GetComponent<SceneFileRuled>() : nullptr;
            if (!ruled || ruled->steps.empty()) ctx.ErrorMessage("expected steps beside it and on its other node");
        }
    }
};

// Offers the two routes from scene text to error lines. Both return plain strings, so a test can
// compare a whole list at once and a failure prints the messages themselves.
class SceneFileTest : public enginetest::EngineFixture {
   protected:
    SceneFileTest() {
        // The constructor runs anew for each test of this fixture, so the same registrations are
        // repeated and have to be harmless. SceneFileEarly and SceneFileLater are not registered
        // here, because the test about registration order does that itself, in the order it needs.
        auto& types = engine::TypeRegistry::Global();
        types.Register<SceneFileTarget>("SceneFileTarget");
        types.Register<SceneFileHolder>("SceneFileHolder");
        types.Register<SceneFileRuled>("SceneFileRuled");
        types.Register<SceneFileNeighbourRuled>("SceneFileNeighbourRuled");
    }
    // Needs no engine and drops the parsed scene. Field values are not read on this route: a word
    // given for an integer field shows up only in CheckErrors.
    static Lines ParseErrors(const std::string& text) {
        std::vector<engine::LoadError> errors;
        engine::ParseSceneJson(text, "Main.json", "Main", engine::TypeRegistry::Global(), errors);
        return Strings(errors);
    }
    // Builds every scene the way the validator does.
    Lines CheckErrors(const std::string& text) {
        // The scene name becomes the file name in the messages, so "Main" is reported as
        // "Main.json", the same prefix that ParseErrors passes by hand.
        AddScene("Main", text);
        // The engine is given the address of the library, so the scene has to be in the library
        // before the check and the library has to outlive the engine. The new engine is
        // constructed before the assignment destroys an old one, so callers that repeat this reset
        // eng first.
        eng = std::make_unique<engine::Engine>(
            engine::EngineOptions{.scenes = &library, .prefs = prefs.get(), .output = [](const std::string&) {}});
        std::vector<engine::LoadError> errors;
        eng->CheckScenes(errors);
        return Strings(errors);
    }
    // Keeps the order and any repeats, so the comparisons also fail when an error is reported
    // twice or out of order.
    static Lines Strings(const std::vector<engine::LoadError>& errors) {
        Lines out;
        for (const auto& e : errors) out.push_back(e.ToString());
        return out;
    }
};

// Puts the given fields on node A, which is why the expected pointers start with
// /nodes/0/components/0. Node T has a SceneFileTarget and A has none, so "T" is a good target and
// "A" a wrong one. The fields must not be empty, since the text before them ends in a comma.
std::string Holder(const std::string& fields) {
    return R"({"nodes": [{"name": "A", "components": [{"type": "SceneFileHolder", )" + fields +
           R"(}]}, {"name": "T", "components": [{"type": "SceneFileTarget"}]}]})";
}

TEST_F(SceneFileTest, ParserReportsEveryErrorWithItsPointer) {
    struct Case {
        const char* what;
        std::string text;
        Lines errors;
    };
    const Case cases[] = {
        {"malformed JSON",
         "{\n  \"nodes\": [\n    {\"name\": \"A\",}\n  ]\n}",
         {"Main.json: line 3, column 18: expected valid JSON, found syntax error while parsing object key - unexpected "
          "'}'; "
          "expected string literal"}},
        {"unknown component type",
         R"({"nodes": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         {"Main.json: /nodes/0/components/0/type: expected a registered component type, found \"Nope\""}},
        {"unknown field",
         R"({"nodes": [{"name": "A", "components": [{"type": "SceneFileTarget", "lable": "x"}]}]})",
         {"Main.json: /nodes/0/components/0/lable: expected a configured field of SceneFileTarget (enabled, label), "
          "found unknown "
          "field \"lable\""}},
        {"run-time field",
         R"({"nodes": [{"name": "A", "components": [{"type": "SceneFileTarget", "hp": 3}]}]})",
         {"Main.json: /nodes/0/components/0/hp: expected a configured field of SceneFileTarget (enabled, label), found "
          "\"hp\", which "
          "is run-time state"}},
        {"run-time field in a template override",
         R"({"nodes": [{"template": "T", "fields": {"SceneFileTarget": {"hp": 3}}}],
             "templates": {"T": {"name": "T", "components": [{"type": "SceneFileTarget"}]}}})",
         {"Main.json: /nodes/0/fields/SceneFileTarget/hp: expected a configured field of SceneFileTarget (enabled, "
          "label), found "
          "\"hp\", which is run-time state"}},
        {"several at once",
         R"({"nodes": [{"name": "A", "speed": 1, "components": [{"type": "Nope"}]}, {"components": []}]})",
         {"Main.json: /nodes/0/speed: expected a node key (name, tag, active, position, rotation, scale, components, "
          "children, "
          "template, fields), found \"speed\"",
          "Main.json: /nodes/0/components/0/type: expected a registered component type, found \"Nope\"",
          "Main.json: /nodes/1: expected a \"name\", found none"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseErrors(c.text), c.errors) << c.what;
}

TEST_F(SceneFileTest, ValidatorReportsValuesReferencesAndHooks) {
    struct Case {
        const char* what;
        std::string fields;
        Lines errors;
    };
    // Left open after the comma: each case adds the operation, perhaps its arguments, and the
    // closing }] of the call and the list.
    const std::string call = R"("onHit": [{"target": "T", "component": "SceneFileTarget", )";
    // The pointer goes as deep as the fault allows: a wrong argument is /args/0, while a wrong
    // number of arguments is /args, because a missing one has no index. A path that fails names
    // the step that failed, so "T/Gun" blames the child Gun and "Turret/Gun" already the root
    // Turret.
    const Case cases[] = {
        {"value of the wrong type",
         R"("count": "three")",
         {"Main.json: /nodes/0/components/0/count: expected an integer, found \"three\""}},
        {"unresolved reference",
         R"("node": "Turret/Gun")",
         {"Main.json: /nodes/0/components/0/node: expected a path to an existing node, found \"Turret/Gun\" (no root "
          "node "
          "\"Turret\")"}},
        {"unresolved child",
         R"("node": "T/Gun")",
         {"Main.json: /nodes/0/components/0/node: expected a path to an existing node, found \"T/Gun\" (no child "
          "\"Gun\" under "
          "\"T\")"}},
        {"node without the component",
         R"("target": "A")",
         {"Main.json: /nodes/0/components/0/target: expected a path to a node with SceneFileTarget, found \"A\" "
          "without "
          "SceneFileTarget"}},
        {"unknown operation",
         call + R"("op": "Explode"}])",
         {"Main.json: /nodes/0/components/0/onHit/0/op: expected an operation of SceneFileTarget (Fire, Reset), found "
          "\"Explode\""}},
        {"missing argument",
         call + R"("op": "Fire"}])",
         {"Main.json: /nodes/0/components/0/onHit/0/args: expected 1 argument (an integer), found []"}},
        {"argument of the wrong type",
         call + R"("op": "Fire", "args": ["x"]}])",
         {"Main.json: /nodes/0/components/0/onHit/0/args/0: expected an integer, found \"x\""}},
        {"too many arguments",
         call + R"("op": "Reset", "args": [1]}])",
         {"Main.json: /nodes/0/components/0/onHit/0/args: expected 0 arguments, found [1]"}},
        {"hook target without the component",
         R"("onHit": [{"target": "A", "component": "SceneFileTarget", "op": "Reset"}])",
         {"Main.json: /nodes/0/components/0/onHit/0/component: expected a node with SceneFileTarget, found \"A\" "
          "without "
          "SceneFileTarget"}},
    };
    for (const Case& c : cases) {
        // Each case adds its own "Main", so it starts from an empty library; otherwise scenes of
        // earlier cases would still be there to be checked.
        library = engine::SceneLibrary();
        EXPECT_EQ(CheckErrors(Holder(c.fields)), c.errors) << c.what;
        // Destroys the engine before the next round replaces the library whose address it was
        // given.
        eng.reset();
    }
}

TEST_F(SceneFileTest, ValidCallsAreBoundAndRun) {
    // The counterpart of the error cases: every configured field used here is right, and the check
    // must say nothing. The scene stays in the library and is booted below.
    EXPECT_TRUE(
        CheckErrors(
            Holder(
                R"("count": 3, "target": "T", "node": "A", "onHit": [{"target": "T", "component": "SceneFileTarget", "op": "Fire", "args": [2]}])"))
            .empty());
    // The checking engine goes first, so that Boot starts with none left over.
    eng.reset();
    Boot();
    auto* holder = NodeAt("A").GetComponent<SceneFileHolder>();
    auto* target = NodeAt("T").GetComponent<SceneFileTarget>();
    EXPECT_EQ(holder->count, 3);
    // The reference written as the path "T" must lead to the very component in the running scene,
    // not to an equal one made during the check.
    EXPECT_EQ(holder->target.Get(), target);
    // The argument 2 comes from the scene file, so this covers the whole way from JSON through the
    // bound hook to the member function.
    holder->onHit.Raise(*holder, "onHit");
    EXPECT_EQ(target->hp, -2);
}

TEST_F(SceneFileTest, ReferenceMessageNamesAClassRegisteredAfterTheFieldWasDescribed) {
    auto& types = engine::TypeRegistry::Global();
    types.Register<SceneFileEarly>("SceneFileEarly");
    // Confirms that the first class can be looked up before the second is registered. The message
    // checked below must therefore get the name SceneFileLater when the error is written, not when
    // the field was described.
    ASSERT_NE(types.Find("SceneFileEarly"), nullptr);
    types.Register<SceneFileLater>("SceneFileLater");
    EXPECT_EQ(CheckErrors(R"({"nodes": [{"name": "A", "components": [{"type": "SceneFileEarly", "later": "A"}]}]})"),
              (Lines{"Main.json: /nodes/0/components/0/later: expected a path to a node with SceneFileLater, found "
                     "\"A\" without "
                     "SceneFileLater"}));
}

TEST_F(SceneFileTest, BrokenSceneIsNeverHalfBuilt) {
    // The running scene logs its updates and the broken one has a probe on a valid node ahead of
    // the faulty node. A build that stopped halfway would have had the chance to run that first
    // probe and leave a line in the log.
    AddScene("Main",
             R"({"nodes": [{"name": "Ok", "components": [{"type": "EngineFixtureTraceProbe", "logUpdates": true}]}]})");
    AddScene("Broken", R"({"nodes": [{"name": "Early", "components": [{"type": "EngineFixtureTraceProbe"}]},
                                      {"name": "Bad", "components": [{"type": "SceneFileHolder", "node": "Nowhere"}]}]})");
    Boot();
    // Throws away what starting the scene logged, so that the later comparisons see only what the
    // check and the frames add.
    TakeLogs();
    std::vector<engine::LoadError> errors;
    eng->CheckScenes(errors);
    EXPECT_EQ(Strings(errors),
              (Lines{"Broken.json: /nodes/1/components/0/node: expected a path to an existing node, found \"Nowhere\" "
                     "(no root node \"Nowhere\")"}));
    EXPECT_TRUE(TakeLogs().empty()) << "the validator builds without running anything";
    eng->Frame();
    EXPECT_EQ(TakeLogs(), (Lines{"Ok.Update"})) << "checking leaves the running scene alone";

    // This only asks for the scene. The load takes place inside the next Frame, so that is the
    // call that throws.
    eng->scenes.LoadScene("Broken");
    try {
        eng->Frame();
        // Reached only when Frame returns normally; without it a load that wrongly succeeded would
        // skip the catch block and its comparison unnoticed.
        ADD_FAILURE() << "loading a broken scene must fail";
    } catch (const engine::SceneLoadError& e) {
        // A real load has to fail with the same messages as the check gave earlier.
        EXPECT_EQ(Strings(e.errors), Strings(errors));
    }
    // The old scene gets its last update and is then taken down before the error comes out. The
    // exact comparison also rules out any line from the probe on "Early".
    EXPECT_EQ(TakeLogs(), (Lines{"Ok.Update", "Ok.OnDisable", "Ok.OnDestroy"})) << "nothing of the broken scene ran";
    EXPECT_EQ(eng->Find("Early"), nullptr);
    // After a failed load the engine holds no scene at all: the old one is gone and no part of the
    // new one takes its place.
    EXPECT_TRUE(eng->Roots().empty());
}

TEST_F(SceneFileTest, ClassRulesAreCheckedOnceTheFieldsAreSet) {
    // Node B leaves the field out and still breaks the rule with 0 steps, so rules also run on
    // defaults. Node C has exactly 3 and passes. Node D has two entries, too few as well, but only
    // its unreadable entry is reported.
    EXPECT_EQ(CheckErrors(R"({"nodes": [{"name": "A", "components": [{"type": "SceneFileRuled", "steps": [1, 2]}]},
                                        {"name": "B", "components": [{"type": "SceneFileRuled"}]},
                                        {"name": "C", "components": [{"type": "SceneFileRuled", "steps": [1, 2, 3]}]},
                                        {"name": "D", "components": [{"type": "SceneFileRuled", "steps": [1, "x"]}]}]})"),
              (Lines{"Main.json: /nodes/0/components/0/steps: expected at least 3 steps, found 2",
                     "Main.json: /nodes/1/components/0/steps: expected at least 3 steps, found 0",
                     "Main.json: /nodes/3/components/0/steps/1: expected an integer, found \"x\""}))
        << "a field that did not read is not reported again by the rule";
}

TEST_F(SceneFileTest, RulesSeeEveryFieldOfTheSceneWhateverTheOrderOfTheFile) {
    // The neighbours it reads come after it, on its node and further down the file; the errors still
    // come component by component, in file order.
    EXPECT_EQ(CheckErrors(R"({"nodes": [
        {"name": "A", "components": [{"type": "SceneFileNeighbourRuled", "other": "B"},
                                     {"type": "SceneFileRuled", "steps": [1, 2, 3]}]},
        {"name": "B", "components": [{"type": "SceneFileRuled", "steps": [1, 2, 3, 4]}]},
        {"name": "C", "components": [{"type": "SceneFileRuled", "steps": ["x"]}, {"type": "SceneFileRuled"}]}]})"),
              (Lines{"Main.json: /nodes/2/components/0/steps/0: expected an integer, found \"x\"",
                     "Main.json: /nodes/2/components/1/steps: expected at least 3 steps, found 0"}));
}

TEST_F(SceneFileTest, ASceneBreakingARuleIsNeverBuilt) {
    AddScene("Main", R"({"nodes": [{"name": "Ok"}]})");
    AddScene("Ruled", R"({"nodes": [{"name": "A", "components": [{"type": "SceneFileRuled", "steps": [1]}]}]})");
    Boot();
    eng->scenes.LoadScene("Ruled");
    try {
        eng->Frame();
        ADD_FAILURE() << "loading a scene that breaks a rule must fail";
    } catch (const engine::SceneLoadError& e) {
        // The rule's message is the one the check would give, here raised by a load during a
        // frame.
        EXPECT_EQ(Strings(e.errors),
                  (Lines{"Ruled.json: /nodes/0/components/0/steps: expected at least 3 steps, found 1"}));
    }
}

// Nested n deep: a chain of nodes by "children", or a list as a field value.
std::string ChildrenChain(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += R"({"name": "n", "children": [)";
    s += R"({"name": "leaf"})";
    for (size_t i = 0; i < n; ++i) s += "]}";
    return R"({"nodes": [)" + s + "]}";
}

// The list starts inside five open brackets, so its k-th bracket is at depth 5 + k. The brackets
// are balanced, which leaves depth as the only fault in the syntax.
std::string NestedListField(size_t n) {
    return R"({"nodes": [{"name": "A", "components": [{"type": "SceneFileTarget", "label": )" + std::string(n, '[') +
           std::string(n, ']') + "}]}]}";
}

TEST_F(SceneFileTest, NumbersOutOfRangeAreErrorsWithTheirPlace) {
    struct Case {
        const char* what;
        std::string text;
        Lines errors;
    };
    // The column is that of the number's first character, the minus sign included. In the last
    // case {"nodes": [{"name": "A", "scale": [ takes 35 columns, so the number starts at 36. Its
    // 400 digits are cut to 77 and three dots, 80 characters in all, to keep the message short.
    const Case cases[] = {
        {"beyond double, in a vector",
         "{\"nodes\": [\n  {\"name\": \"A\", \"position\": [0, 1e400, 0]}]}",
         {"Main.json: line 2, column 33: expected a number in double range, found 1e400"}},
        {"beyond double, negative, in a field",
         R"({"nodes": [{"name": "A", "components": [{"type": "SceneFileHolder", "count": -2e999}]}]})",
         {"Main.json: line 1, column 78: expected a number in double range, found -2e999"}},
        {"an integer too long for a double",
         R"({"nodes": [{"name": "A", "scale": [)" + std::string(400, '9') + R"(, 1, 1]}]})",
         {"Main.json: line 1, column 36: expected a number in double range, found " + std::string(77, '9') + "..."}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseErrors(c.text), c.errors) << c.what;
}

TEST_F(SceneFileTest, RepeatedKeysKeepTheirPlaceAndTakeTheLastValue) {
    // Past a few dozen keys an object is looked up through an index; both ways must agree.
    for (int keys : {3, 40}) {
        // "name" comes first here and again at the end, so the node reads as "Last" only if the
        // later value wins.
        std::string node = R"({"name": "First")";
        Lines expected;
        for (int i = 0; i < keys; ++i) {
            node += ", \"k" + std::to_string(i) + "\": " + std::to_string(i);
            expected.push_back(
                "Main.json: /nodes/0/k" + std::to_string(i) +
                ": expected a node key (name, tag, active, position, rotation, scale, components, children, "
                "template, fields), found \"k" +
                std::to_string(i) + "\"");
        }
        // "k1" was already written in the loop. Its error must appear once and in its first
        // position, between k0 and k2, so nothing is added to the expected list.
        node += R"(, "k1": "again", "name": "Last", "tag": "T"})";
        std::vector<engine::LoadError> errors;
        auto desc = engine::ParseSceneJson(R"({"nodes": [)" + node + "]}", "Main.json", "Main",
                                           engine::TypeRegistry::Global(), errors);
        EXPECT_EQ(Strings(errors), expected) << keys << " keys";
        // A description comes back even though there were errors, so a caller has to look at the
        // error list and not just at the pointer.
        ASSERT_NE(desc, nullptr);
        ASSERT_EQ(desc->roots.size(), 1u);
        EXPECT_EQ(desc->roots[0].name, "Last") << keys << " keys";
        EXPECT_EQ(desc->roots[0].tag, "T") << keys << " keys";
    }
}

TEST_F(SceneFileTest, FloatsOutOfFloatRangeAreNotReadAsInfinity) {
    // 1e39 fits a double but not a float, whose largest value is about 3.4e38, so a plain
    // conversion would give infinity. The position belongs to the node and is checked by the
    // parser, hence ParseErrors. The number is printed again from its parsed value, as 1e+39.
    EXPECT_EQ(
        ParseErrors(R"({"nodes": [{"name": "A", "position": [0, 1e39, 0]}]})"),
        (Lines{
            "Main.json: /nodes/0/position: expected a list [x, y, z] of numbers in float range, found [0,1e+39,0]"}));
    // A float field is read when the scene is built.
    EXPECT_EQ(CheckErrors(R"({"nodes": [{"name": "A", "components": [{"type": "Image", "fillAmount": -1e300}]}]})"),
              (Lines{"Main.json: /nodes/0/components/0/fillAmount: expected a number in float range, found -1e+300"}));
}

TEST_F(SceneFileTest, NestingDeeperThanTheLimitIsAnErrorNotAStackOverflow) {
    struct Case {
        const char* what;
        std::string text;
        std::string where;
    };
    const size_t limit = engine::kMaxJsonDepth;
    // Where the first bracket past the limit opens.
    const Case cases[] = {
        {"a chain of 30000 children", ChildrenChain(30000), "line 1, column 3441"},
        {"a list nested 100000 deep in a field", NestedListField(100000), "line 1, column 329"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseErrors(c.text), (Lines{"Main.json: " + c.where + ": expected JSON nested at most " +
                                              std::to_string(limit) + " deep, found deeper"}))
            << c.what;
    // At the limit itself the file is read.
    EXPECT_EQ(ParseErrors(ChildrenChain(limit / 2 - 2)), Lines{});
}

// n templates, T0 ... T(n-1), each holding `copies` copies of the next; the last is a leaf.
std::string TemplateTower(int n, int copies) {
    std::string s = R"({"nodes": [{"template": "T0"}], "templates": {)";
    // Stops before the last template, which is written after the loop as a leaf and without a
    // trailing comma. For n = 2 and copies = 2, T0 holds two copies of T1 and T1 is the leaf.
    for (int i = 0; i + 1 < n; ++i) {
        s += "\"T" + std::to_string(i) + R"(": {"name": "n", "children": [)";
        for (int k = 0; k < copies; ++k)
            s += (k ? ", " : "") + std::string(R"({"template": "T)") + std::to_string(i + 1) + "\"}";
        s += "]}, ";
    }
    return s + "\"T" + std::to_string(n - 1) + R"(": {"name": "leaf"}}})";
}

TEST_F(SceneFileTest, TemplateExpansionIsLimited) {
    // 2^18 nodes from a file of a few hundred bytes.
    Lines errors = ParseErrors(TemplateTower(18, 2));
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0],
              "Main.json: /templates/T2/children/1: expected a scene of at most 100000 nodes once templates are "
              "expanded, found more at this copy of \"T3\"");

    // Few nodes, but each copy carries a large field value.
    std::string list = "[";
    for (int i = 0; i < 20000; ++i) list += (i ? ",1" : "1");
    list += "]";
    // A list of numbers is no valid hook, but parsing does not read field values, so the size
    // limit is the only error.
    std::string text = R"({"templates": {"Big": {"name": "B", "components": [{"type": "SceneFileHolder", "onHit": )" +
                       list + R"(}]}}, "nodes": [)";
    for (int i = 0; i < 60; ++i) text += (i ? ", " : "") + std::string(R"({"template": "Big"})");
    text += "]}";
    errors = ParseErrors(text);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    // The 49 copies up to /nodes/48 hold 980000 numbers, still under a million. The expected index
    // fits a count that also includes the template's own list and counts each list as a value: 50
    // x 20001 = 1000050, against 980049 one copy earlier.
    EXPECT_EQ(errors[0],
              "Main.json: /nodes/48: expected a scene of at most 1000000 field values once templates are expanded, "
              "found more at this copy of \"Big\"");

    // A chain of templates, each inside the next, deeper than any stack would hold.
    errors = ParseErrors(TemplateTower(20000, 1));
    // Only the first 2000 characters are printed, because a failure here could bring a very long
    // list of errors.
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors).substr(0, 2000);
    // T0 is at depth 1, so T127 is at 128 and its child would be at 129. The fault is therefore
    // placed on the child list of T127.
    EXPECT_EQ(errors[0],
              "Main.json: /templates/T127/children/0: expected nodes nested at most 128 deep once templates are "
              "expanded, found deeper");
}

TEST_F(SceneFileTest, TemplateCyclesAndBrokenTemplatesAreReportedOnce) {
    struct Case {
        const char* what;
        std::string text;
        Lines errors;
    };
    // The scene enters the ring at three points and each template names the next one twice, yet
    // one error is expected, told from T0, the first way in. Reporting by use or by path would
    // repeat it many times over.
    std::string cycle = R"({"nodes": [{"template": "T0"}, {"template": "T4"}, {"template": "T9"}], "templates": {)";
    for (int i = 0; i < 10; ++i)
        cycle += (i ? ", " : "") + std::string("\"T") + std::to_string(i) +
                 R"(": {"name": "n", "children": [{"template": "T)" + std::to_string((i + 1) % 10) +
                 "\"}, {\"template\": \"T" + std::to_string((i + 1) % 10) + "\"}]}";
    cycle += "}}";
    // A fault inside a template is placed in the template, so using it three times still gives one
    // error. A missing template has no such place and is reported where it is used.
    const Case cases[] = {
        {"a cycle of ten",
         cycle,
         {"Main.json: /templates/T9/children/0/template: expected templates that do not contain themselves, found the "
          "cycle "
          "T0 -> T1 -> T2 -> T3 -> T4 -> T5 -> T6 -> T7 -> T8 -> T9 -> T0"}},
        {"a template inside itself",
         R"({"nodes": [{"template": "Self"}], "templates": {"Self": {"name": "S", "children": [{"template": "Self"}]}}})",
         {"Main.json: /templates/Self/children/0/template: expected templates that do not contain themselves, found "
          "the cycle "
          "Self -> Self"}},
        {"a broken template used three times",
         R"({"nodes": [{"template": "Bad"}, {"template": "Bad"}, {"name": "X", "children": [{"template": "Bad"}]}],
             "templates": {"Bad": {"name": "B", "speed": 1}}})",
         {"Main.json: /templates/Bad/speed: expected a node key (name, tag, active, position, rotation, scale, "
          "components, children, "
          "template, fields), found \"speed\""}},
        {"a missing template",
         R"({"nodes": [{"template": "Gone"}]})",
         {"Main.json: /nodes/0/template: expected the name of a template of this file, found \"Gone\""}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseErrors(c.text), c.errors) << c.what;
}

TEST_F(SceneFileTest, ChildIndexesDoNotWrapAround) {
    AddScene("Main", R"({"nodes": [{"name": "Canvas", "children": [{"name": "First"}, {"name": "Second"}]}]})");
    Boot();
    std::vector<engine::Node*> roots;
    for (const auto& r : eng->Roots()) roots.push_back(r.get());
    struct Case {
        const char* path;
        const char* found;  // name of the node found, or nullptr
        const char* why;
    };
    // 18446744073709551616 is 2^64, which wraps to 0 in 64 bits and would find "First"; the next
    // number would wrap to 1, and 36893488147419103233, twice 2^64 plus 1, as well, finding
    // "Second". The case without "Canvas" tries the same on the roots. "#2" is the plain case of
    // one past the end.
    const Case cases[] = {
        {"Canvas/#1", "Second", ""},
        {"#0/#0", "First", ""},
        {"Canvas/#18446744073709551616", nullptr, "no child \"#18446744073709551616\" under \"Canvas\""},
        {"Canvas/#18446744073709551617", nullptr, "no child \"#18446744073709551617\" under \"Canvas\""},
        {"Canvas/#36893488147419103233", nullptr, "no child \"#36893488147419103233\" under \"Canvas\""},
        {"#18446744073709551616", nullptr, "no root node \"#18446744073709551616\""},
        {"Canvas/#2", nullptr, "no child \"#2\" under \"Canvas\""},
    };
    for (const Case& c : cases) {
        std::string why;
        engine::Node* n = engine::FindPath(roots, c.path, &why);
        if (c.found) {
            ASSERT_NE(n, nullptr) << c.path << ": " << why;
            EXPECT_EQ(n->Name(), c.found) << c.path;
        } else {
            // The streamed text is evaluated only when the check fails, and then n is not null, so
            // calling Path on it is fine.
            EXPECT_EQ(n, nullptr) << c.path << " found " << n->Path();
            EXPECT_EQ(why, c.why) << c.path;
        }
    }
}

TEST_F(SceneFileTest, NewlinesInKeysAndNamesStayOnOneErrorLine) {
    // After C++ and JSON unescaping the keys hold a real line feed, and one also a real backslash.
    // Messages must show these as \n and \\, so the two stay distinct. The unknown top-level key
    // is reported first although it comes last in the text.
    const Lines errors = ParseErrors(
        "{\"nodes\": [{\"name\": \"A\", \"spe\\ned\": 1, \"components\": [{\"type\": \"SceneFileTarget\", "
        "\"la\\\\bel\\n\": 2}]}], \"te\\nmplates\": {}}");
    EXPECT_EQ(errors, (Lines{"Main.json: /te\\nmplates: expected \"nodes\" or \"templates\", found \"te\\nmplates\"",
                             "Main.json: /nodes/0/spe\\ned: expected a node key (name, tag, active, position, "
                             "rotation, scale, components, "
                             "children, template, fields), found \"spe\\ned\"",
                             "Main.json: /nodes/0/components/0/la\\\\bel\\n: expected a configured field of "
                             "SceneFileTarget (enabled, label), "
                             "found unknown field \"la\\\\bel\\n\""}));
    // Node names reach messages through paths that lead nowhere; record keys when they are unknown.
    EXPECT_EQ(
        CheckErrors("{\"nodes\": [{\"name\": \"Can\\nvas\", \"components\": [{\"type\": \"SceneFileHolder\", "
                    "\"node\": \"Can\\nvas/Ti\\ntle\", \"entries\": [{\"wei\\nght\": 1}]}]}]}"),
        (Lines{
            "Main.json: /nodes/0/components/0/node: expected a path to an existing node, found \"Can\\nvas/Ti\\ntle\" "
            "(no child \"Ti\\ntle\" under \"Can\\nvas\")",
            "Main.json: /nodes/0/components/0/entries/0/wei\\nght: expected a field of an object with weight, found "
            "unknown field \"wei\\nght\""}));
    for (const auto& line : errors) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

// Works on files in a folder of its own, because loading a scene list looks for the scene files on
// disk. It needs no engine, so it does not use the engine fixture.
class BuildListTest : public ::testing::Test {
   protected:
    BuildListTest() {
        static int counter = 0;
        // The process id keeps test processes running at the same time apart, and the counter does
        // the same for tests within one process.
        dir = std::filesystem::temp_directory_path() /
              ("steeldune-buildlist-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir);
        Write("Main.json", R"({"nodes": [{"name": "A"}]})");
    }
    ~BuildListTest() override { std::filesystem::remove_all(dir); }
    // The stream is a temporary that is destroyed at the end of the statement, so the file is
    // flushed and closed before Load reads it. The folder must already exist, since opening a
    // stream does not create one.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    // Looks only at the errors and drops the library; a list that loads well gives an empty
    // result.
    Lines Load() {
        std::vector<engine::LoadError> errors;
        engine::SceneLibrary::Load(dir, engine::TypeRegistry::Global(), errors);
        Lines out;
        for (const auto& e : errors) out.push_back(e.ToString());
        return out;
    }
    std::string Build() const { return (dir / "build.json").string(); }
    std::filesystem::path dir;
};

TEST_F(BuildListTest, ReportsMissingFilesRepeatedNamesAndBadJson) {
    struct Case {
        const char* what;
        const char* build;
        std::string error;  // after "DIR/build.json: "
    };
    // An empty error means that no message is expected. A bare name stands for a file of that name
    // with .json added, so "Gone" is looked for as "Gone.json". The valid case shows that two
    // scenes may share a file, as only names must differ.
    const Case cases[] = {
        {"valid", R"({"scenes": ["Main", {"name": "Second", "file": "Main.json"}]})", ""},
        {"missing scene file", R"({"scenes": ["Main", "Gone"]})",
         "/scenes/1: expected an existing scene file, found \"Gone.json\" missing"},
        {"missing boot file", R"({"boot": "Boot.json", "scenes": ["Main"]})",
         "/boot: expected an existing scene file, found \"Boot.json\" missing"},
        {"name twice", R"({"scenes": ["Main", {"name": "Main", "file": "Main.json"}]})",
         "/scenes/1: expected a scene name not listed before, found \"Main\" again"},
        {"no scenes", R"({"scenes": []})", "/scenes: expected a non-empty list of scenes, found []"},
        {"malformed", "{\"scenes\": [\"Main\"\n \"Other\"]}",
         "line 2, column 8: expected valid JSON, found syntax error while parsing array - unexpected string literal; "
         "expected ']'"},
    };
    for (const Case& c : cases) {
        Write("build.json", c.build);
        EXPECT_EQ(Load(), c.error.empty() ? Lines{} : Lines{Build() + ": " + c.error}) << c.what;
    }
}

TEST_F(BuildListTest, BadNamesNumbersAndNestingAreErrorsNotAborts) {
    // 300 characters are more than the 255 bytes that common file systems allow for one name, so
    // merely asking whether the file exists fails with a system error.
    const std::string longName(300, 'x');
    // The subfolder has to be there before Inner.json can be written into it.
    std::filesystem::create_directories(dir / "sub");
    Write("sub/Inner.json", R"({"nodes": [{"name": "I"}]})");
    // Beside the scenes folder, so a path that leaves it would find a real file.
    std::ofstream(dir.parent_path() / (dir.filename().string() + "-Outside.json")) << R"({"nodes": []})";
    const std::string outside = "../" + dir.filename().string() + "-Outside.json";
    struct Case {
        const char* what;
        std::string build;
        std::string error;  // after "DIR/build.json: "
    };
    // What counts is where the path goes as written: "sub/../sub/Inner.json" stays inside and is
    // accepted, while a path that climbs out is refused even if it ends at Main.json again, and so
    // is an absolute path to that file. The NUL case matters because a system call would stop at
    // it and open the existing Main.json. For the nesting, 31 columns and one open bracket come
    // first, so bracket 256 of the list is the 257th, at column 287.
    const Case cases[] = {
        {"a file inside a folder of the scenes", R"({"scenes": [{"name": "I", "file": "sub/../sub/Inner.json"}]})", ""},
        {"a number beyond double", "{\"scenes\": [\"Main\"],\n \"assets\": {\"clips\": {\"boom\": 1e400}}}",
         "line 2, column 31: expected a number in double range, found 1e400"},
        {"nesting past the limit",
         R"({"scenes": ["Main"], "assets": )" + std::string(300, '[') + std::string(300, ']') + "}",
         "line 1, column 287: expected JSON nested at most 256 deep, found deeper"},
        {"a scene file name too long for the system",
         R"({"scenes": [{"name": "Long", "file": ")" + longName + R"("}]})",
         "/scenes/0: expected a scene file the system can open, found \"" + longName + "\" (File name too long)"},
        {"a scene named too long for the system", R"({"scenes": [")" + longName + R"("]})",
         "/scenes/0: expected a scene file the system can open, found \"" + longName + ".json\" (File name too long)"},
        {"a boot file name too long", R"({"boot": ")" + longName + R"(", "scenes": ["Main"]})",
         "/boot: expected a scene file the system can open, found \"" + longName + "\" (File name too long)"},
        {"a path out of the folder", R"({"scenes": [{"name": "Out", "file": ")" + outside + R"("}]})",
         "/scenes/0: expected a file inside the scenes folder, found \"" + outside + "\""},
        {"a path that leaves and comes back in",
         R"({"scenes": [{"name": "Out", "file": "sub/../../)" + dir.filename().string() + R"(/Main.json"}]})",
         "/scenes/0: expected a file inside the scenes folder, found \"sub/../../" + dir.filename().string() +
             "/Main.json\""},
        {"a scene named out of the folder", R"({"scenes": ["../)" + dir.filename().string() + R"(-Outside"]})",
         "/scenes/0: expected a file inside the scenes folder, found \"" + outside + "\""},
        {"an absolute path", R"({"boot": ")" + (dir / "Main.json").string() + R"(", "scenes": ["Main"]})",
         "/boot: expected a file inside the scenes folder, found \"" + (dir / "Main.json").string() + "\""},
        {"a file name holding a NUL", R"({"scenes": [{"name": "Nul", "file": "Main.json\u0000.txt"}]})",
         "/scenes/0: expected a file name without NUL characters, found \"Main.json\\u0000.txt\""},
    };
    for (const Case& c : cases) {
        Write("build.json", c.build);
        EXPECT_EQ(Load(), c.error.empty() ? Lines{} : Lines{Build() + ": " + c.error}) << c.what;
    }
    // This file lies beside the test's folder, so the destructor, which removes only that folder,
    // would leave it behind.
    std::filesystem::remove(dir.parent_path() / (dir.filename().string() + "-Outside.json"));
}

TEST_F(BuildListTest, NewlinesInNamesAndFilesStayOnOneErrorLine) {
    // In this raw string \n is a JSON escape for a line feed, while \\n is a backslash followed by
    // the letter n. The messages must keep them apart, as \n and \\n. The first "Ma\nin" is
    // accepted; only its repetition is an error.
    Write("build.json",
          R"({"scenes": ["Main", {"name": "Ma\nin", "file": "Main.json"}, {"name": "Ma\nin", "file": "Main.json"},
                                     {"name": "Gone", "file": "Go\\ne.json"}, "Lo\nst"]})");
    EXPECT_EQ(Load(),
              (Lines{Build() + ": /scenes/2: expected a scene name not listed before, found \"Ma\\nin\" again",
                     Build() + ": /scenes/3: expected an existing scene file, found \"Go\\\\ne.json\" missing",
                     Build() + ": /scenes/4: expected an existing scene file, found \"Lo\\nst.json\" missing"}));
    // The folder's own name is printed the same way.
    std::filesystem::path odd = dir / "new\nline";
    std::filesystem::create_directories(odd);
    std::ofstream(odd / "build.json") << R"({"scenes": ["Gone"]})";
    std::vector<engine::LoadError> errors;
    engine::SceneLibrary::Load(odd, engine::TypeRegistry::Global(), errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].ToString(), dir.string() +
                                        "/new\\nline/build.json: /scenes/0: expected an existing scene file, found "
                                        "\"Gone.json\" missing");
}
}  // namespace
