/*
 * Loads the assets section of build.json from JSON text and checks both outcomes: objects linked
 * to one another by pointer, or error lines that name the exact JSON path, what was expected and
 * what was found. Tests go through LoadErrors, which parses, loads and returns the errors as text,
 * and then look the results up by name. An entry that failed to load must be missing from lookup,
 * rather than present with half its fields filled.
 */
#include <gtest/gtest.h>

#include "platform/engine/Assets.h"
#include "platform/engine/Reflection.h"

namespace {

using Lines = std::vector<std::string>;

// The text is the assets object alone, yet the paths in the errors begin with /assets, as they
// would in the whole build file. An empty result means that the load met no error.
Lines LoadErrors(engine::Assets& assets, const std::string& text) {
    std::vector<engine::LoadError> errors;
    assets.Load(engine::json::parse(text), "build.json", errors);
    Lines out;
    for (const auto& e : errors) out.push_back(e.ToString());
    return out;
}

TEST(AssetsTest, MaterialsHoldAColourATextureAndItsOffset) {
    engine::Assets assets;
    ASSERT_EQ(LoadErrors(assets, R"({
        "textures": {"Sand": {"color": [0.9, 0.8, 0.5]}, "Plain": {}},
        "materials": {"Body": {"texture": "Sand", "color": [1, 0, 0, 0.5], "offset": [0.25, -1]}, "Bare": {}}})"),
              Lines{});
    const engine::Texture* sand = assets.GetTexture("Sand");
    ASSERT_NE(sand, nullptr);
    // Three numbers give an opaque colour: the alpha left out becomes 1.
    EXPECT_EQ(sand->color, (engine::Color{0.9f, 0.8f, 0.5f, 1}));
    EXPECT_EQ(assets.GetTexture("Plain")->color, engine::Color{}) << "white unless told";
    const engine::Material* body = assets.GetMaterial("Body");
    ASSERT_NE(body, nullptr);
    // The material points at the very texture that lookup returns, not at a copy.
    EXPECT_EQ(body->texture, sand);
    EXPECT_EQ(body->color, (engine::Color{1, 0, 0, 0.5f}));
    EXPECT_FLOAT_EQ(body->offsetX, 0.25f);
    EXPECT_FLOAT_EQ(body->offsetY, -1);
    const engine::Material* bare = assets.GetMaterial("Bare");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->texture, nullptr);
    EXPECT_EQ(bare->color, engine::Color{});
    EXPECT_FLOAT_EQ(bare->offsetX + bare->offsetY, 0);

    engine::Assets listed;
    // Textures listed by name alone can be referred to by a material just like those given as an
    // object.
    ASSERT_EQ(LoadErrors(listed, R"({"textures": ["Snow"], "materials": {"Flag": {"texture": "Snow"}}})"), Lines{});
    EXPECT_EQ(listed.GetMaterial("Flag")->texture, listed.GetTexture("Snow"))
        << "textures may still be a list of names";
}

TEST(AssetsTest, BadTexturesAndMaterialsAreClearErrors) {
    struct Case {
        const char* what;
        std::string assets;
        Lines errors;
    };
    // Each expected line ends with the offending value as compact JSON, so [1, 2, 0] in the input
    // is quoted as [1,2,0]. For an unknown key, the path includes that key and the value found is
    // the key itself. The last case expects two lines, because loading goes on to the offset after
    // the colour has failed.
    const Case cases[] = {
        {"unknown material key",
         R"({"materials": {"Body": {"texure": "Sand"}}})",
         {"build.json: /assets/materials/Body/texure: expected one of texture, color, offset, found \"texure\""}},
        {"colour above 1",
         R"({"materials": {"Body": {"color": [1, 2, 0]}}})",
         {"build.json: /assets/materials/Body/color: expected a colour [r, g, b] or [r, g, b, a], each from 0 to 1, "
          "found [1,2,0]"}},
        {"colour of two numbers",
         R"({"materials": {"Body": {"color": [1, 1]}}})",
         {"build.json: /assets/materials/Body/color: expected a colour [r, g, b] or [r, g, b, a], each from 0 to 1, "
          "found [1,1]"}},
        {"offset of one number",
         R"({"materials": {"Body": {"offset": [1]}}})",
         {"build.json: /assets/materials/Body/offset: expected a list [x, y] of numbers, found [1]"}},
        {"texture not listed",
         R"({"materials": {"Body": {"texture": "Mud"}}})",
         {"build.json: /assets/materials/Body/texture: expected the name of a listed texture, found \"Mud\""}},
        {"material not an object",
         R"({"materials": {"Body": "Sand"}})",
         {"build.json: /assets/materials/Body: expected an object {\"texture\": NAME, \"color\": RGBA, \"offset\": [X, "
          "Y]}, found \"Sand\""}},
        {"unknown texture key",
         R"({"textures": {"Sand": {"image": "sand.png"}}})",
         {"build.json: /assets/textures/Sand/image: expected one of color, file, noise, found \"image\""}},
        {"noise of one colour",
         R"({"textures": {"Sand": {"noise": {"colors": [[1, 1, 1]]}}}})",
         {"build.json: /assets/textures/Sand/noise/colors: expected two colours [RGBA, RGBA], found [[1,1,1]]"}},
        {"noise of no cells",
         R"({"textures": {"Sand": {"noise": {"colors": [[1, 1, 1], [0, 0, 0]], "scale": 0}}}})",
         {"build.json: /assets/textures/Sand/noise/scale: expected a number of noise cells from 1 to 256, found 0"}},
        {"noise and a file",
         R"({"textures": {"Sand": {"file": "sand.png", "noise": {"colors": [[1, 1, 1], [0, 0, 0]]}}}})",
         {"build.json: /assets/textures/Sand: expected a file or a noise, not both, found "
          "{\"file\":\"sand.png\",\"noise\":{\"colors\":[[1,1,1],[0,0,0]]}}"}},
        {"texture colour not a list",
         R"({"textures": {"Sand": {"color": "tan"}}})",
         {"build.json: /assets/textures/Sand/color: expected a colour [r, g, b] or [r, g, b, a], each from 0 to 1, "
          "found \"tan\""}},
        {"textures neither list nor object",
         R"({"textures": "Sand"})",
         {"build.json: /assets/textures: expected a list of names or an object {NAME: {\"color\": RGBA, \"file\": "
          "\"PATH.png\"}}, found \"Sand\""}},
        {"two faults in one material",
         R"({"materials": {"Body": {"color": [1, 1, 1, 1, 1], "offset": "up"}}})",
         {"build.json: /assets/materials/Body/color: expected a colour [r, g, b] or [r, g, b, a], each from 0 to 1, "
          "found [1,1,1,1,1]",
          "build.json: /assets/materials/Body/offset: expected a list [x, y] of numbers, found \"up\""}},
    };
    // A new Assets for each case keeps an entry loaded by one from showing up in the next.
    for (const Case& c : cases) {
        engine::Assets assets;
        EXPECT_EQ(LoadErrors(assets, c.assets), c.errors) << c.what;
        EXPECT_EQ(assets.GetMaterial("Body"), nullptr) << c.what << ": a bad material is not half made";
    }
}

TEST(AssetsTest, TexturesNameAPngFileAndSpritesATexture) {
    engine::Assets assets;
    ASSERT_EQ(LoadErrors(assets, R"({
        "textures": {"Flag": {"file": "flags/red.png", "color": [1, 0.5, 0.5]}, "Plain": {}},
        "sprites": {"Gauge": {"texture": "Flag"}, "Dot": {}, "Red": {"color": [1, 0, 0]}}})"),
              Lines{});
    EXPECT_EQ(assets.GetTexture("Flag")->file, "flags/red.png");
    EXPECT_EQ(assets.GetTexture("Plain")->file, "");
    EXPECT_EQ(assets.GetSprite("Gauge")->texture, assets.GetTexture("Flag"));
    EXPECT_EQ(assets.GetSprite("Dot")->texture, nullptr);
    // An optional separates a sprite with no colour from one that is coloured white. Textures and
    // materials do not keep that difference: theirs falls back to the default Color.
    EXPECT_FALSE(assets.GetSprite("Dot")->color.has_value()) << "no colour of its own unless told";
    EXPECT_EQ(assets.GetSprite("Red")->color, (engine::Color{1, 0, 0, 1}));

    engine::Assets listed;
    ASSERT_EQ(LoadErrors(listed, R"({"sprites": ["Dot"]})"), Lines{});
    EXPECT_EQ(listed.GetSprite("Dot")->texture, nullptr) << "sprites may still be a list of names";
}

// The window reads texture files from the assets folder: a path that could reach outside it, or that
// is not a PNG, is refused when build.json is read.
TEST(AssetsTest, TextureFilesStayInsideTheAssetsFolder) {
    // The bad paths share one message, whichever rule they break; the value found is what differs.
    const std::string expected =
        "expected a relative path of a .png file under the assets folder, without \"..\", found ";
    struct Case {
        const char* file;
        const char* found;
    };
    // The file text is spliced into the JSON as it stands, so its quotes belong to it, which lets
    // the last case pass a bare number. In the backslash case the doubled backslash is the JSON
    // escape for a single one, and it shows again in the error because the value is printed as
    // JSON. The ".png" case has an extension but no name before it.
    const Case cases[] = {
        {R"("/etc/passwd.png")", R"("/etc/passwd.png")"},
        {R"("../secret.png")", R"("../secret.png")"},
        {R"("a/../../b.png")", R"("a/../../b.png")"},
        {R"("a/..")", R"("a/..")"},
        {R"("sand.jpg")", R"("sand.jpg")"},
        {R"(".png")", R"(".png")"},
        {R"("a\\b.png")", R"("a\\b.png")"},
        {"3", "3"},
    };
    for (const Case& c : cases) {
        engine::Assets assets;
        std::string text = std::string(R"({"textures": {"Sand": {"file": )") + c.file + "}}}";
        EXPECT_EQ(LoadErrors(assets, text), Lines{"build.json: /assets/textures/Sand/file: " + expected + c.found})
            << c.file;
        EXPECT_EQ(assets.GetTexture("Sand"), nullptr) << c.file;
    }
    engine::Assets fine;
    // Two dots count as a climb when they are a whole path segment; in "a..b" and "..c.png" they
    // are part of a name.
    EXPECT_EQ(LoadErrors(fine, R"({"textures": {"Sand": {"file": "a..b/..c.png"}}})"), Lines{})
        << "dots inside a name are no climb";
}

TEST(AssetsTest, SpritesNamingAnUnknownTextureAreClearErrors) {
    engine::Assets assets;
    // Both sprites are faulty in one load, and the errors come in the order of the text, Gauge
    // before Dot, not sorted by name. The key "colour" is refused because the format spells it
    // "color".
    EXPECT_EQ(LoadErrors(assets, R"({"sprites": {"Gauge": {"texture": "Mud"}, "Dot": {"colour": [1, 1, 1]}}})"),
              (Lines{"build.json: /assets/sprites/Gauge/texture: expected the name of a listed texture, found \"Mud\"",
                     "build.json: /assets/sprites/Dot/colour: expected one of texture, color, found \"colour\""}));
    EXPECT_EQ(assets.GetSprite("Gauge"), nullptr);
    EXPECT_EQ(assets.GetSprite("Dot"), nullptr);
}

}  // namespace
