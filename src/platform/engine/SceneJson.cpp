#include <fstream>
#include <sstream>
#include <unordered_map>

#include "platform/engine/JsonDepth.h"
#include "platform/engine/SceneParser.h"

namespace engine::scenefile {

namespace {

std::string LineAndColumn(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// Builds the document as json::parse does, but finds keys in large objects through an index:
// the ordered object looks each new key up one by one, so an object of many keys took quadratic
// time. The values of the open arrays and objects wait on one stack and each container is made at
// its end with its exact size, so no container grows (moving an ordered object's entries copies
// their keys). It also keeps where the parser stopped, which not every parser error says, and
// stops at a value nested too deep, before the document holds it.
class DocumentBuilder : public nlohmann::json_sax<json> {
   public:
    bool null() override { return Add(nullptr); }
    bool boolean(bool v) override { return Add(v); }
    bool number_integer(number_integer_t v) override { return Add(v); }
    bool number_unsigned(number_unsigned_t v) override { return Add(v); }
    bool number_float(number_float_t v, const string_t&) override { return Add(v); }
    bool string(string_t& v) override { return Add(std::move(v)); }
    bool binary(binary_t& v) override { return Add(json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return Open(); }
    bool key(string_t& k) override {
        keys.push_back(std::move(k));
        return true;
    }
    bool end_object() override;
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override;
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& ex) override {
        errorId = ex.id;
        error = ex.what();
        end = position;
        token = lastToken;
        return false;
    }

    json root;
    bool tooDeep = false;
    int errorId = 0;
    std::string error;
    size_t end = 0;  // just past the token where the parser stopped
    std::string token;

   private:
    static constexpr size_t kIndexedFrom = 32;  // below this a linear search is quicker
    struct Level {
        size_t firstValue, firstKey;
    };

    bool Add(json&& v) {
        if (levels.empty())
            root = std::move(v);
        else
            values.push_back(std::move(v));
        return true;
    }
    bool Open() {
        if (levels.size() >= kMaxJsonDepth) {
            tooDeep = true;
            return false;
        }
        levels.push_back({values.size(), keys.size()});
        return true;
    }

    std::vector<Level> levels;
    std::vector<json> values;       // of the open containers, innermost last
    std::vector<std::string> keys;  // of the open objects' values, in step with those values
    std::unordered_map<std::string_view, size_t> index;
};

bool DocumentBuilder::end_array() {
    Level level = levels.back();
    levels.pop_back();
    json array = json::array();
    auto& items = array.get_ref<json::array_t&>();
    items.reserve(values.size() - level.firstValue);
    for (size_t i = level.firstValue; i < values.size(); ++i) items.push_back(std::move(values[i]));
    values.resize(level.firstValue);
    return Add(std::move(array));
}

// A duplicate key keeps its place and takes the later value, as json::parse does.
bool DocumentBuilder::end_object() {
    Level level = levels.back();
    levels.pop_back();
    size_t count = values.size() - level.firstValue;
    json object = json::object();
    json::object_t::Container& entries = object.get_ref<json::object_t&>();
    entries.reserve(count);
    bool indexed = count >= kIndexedFrom;
    if (indexed) index.clear();
    for (size_t i = 0; i < count; ++i) {
        std::string& key = keys[level.firstKey + i];
        json& value = values[level.firstValue + i];
        size_t slot = entries.size();
        if (indexed) {
            if (auto found = index.find(key); found != index.end()) slot = found->second;
        } else {
            for (size_t e = 0; e < entries.size(); ++e)
                if (entries[e].first == key) slot = e;
        }
        if (slot < entries.size()) {
            entries[slot].second = std::move(value);
            continue;
        }
        entries.emplace_back(std::move(key), std::move(value));
        // The entries never move: they were reserved at their full count.
        if (indexed) index.emplace(entries.back().first, slot);
    }
    if (indexed) index.clear();
    values.resize(level.firstValue);
    keys.resize(level.firstKey);
    return Add(std::move(object));
}

}  // namespace

bool ParseJsonText(const std::string& text, const std::string& file, json& out, std::vector<LoadError>& errors) {
    DocumentBuilder builder;
    if (json::sax_parse(text, &builder)) {
        out = std::move(builder.root);
        return true;
    }
    // Text nested too deep is reported as that wherever it is, even past a syntax error, as a
    // look at the brackets before parsing would; only a failed parse needs the look.
    if (auto deep = FindTooDeepJson(text); deep || builder.tooDeep) {
        errors.push_back({file, LineAndColumn(text, deep.value_or(0) + 1),
                          "expected JSON nested at most " + std::to_string(kMaxJsonDepth) + " deep, found deeper"});
        return false;
    }
    // The library's message repeats its own prefix; keep the part that says what went wrong.
    std::string what = builder.error;
    if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
    if (builder.errorId == 406) {
        // A number beyond double range: placed at its start, where a person looks for it.
        std::string number = builder.token.size() > 80 ? builder.token.substr(0, 77) + "..." : builder.token;
        errors.push_back({file, LineAndColumn(text, builder.end - std::min(builder.end, builder.token.size()) + 1),
                          "expected a number in double range, found " + number});
    } else {
        errors.push_back({file, LineAndColumn(text, builder.end), "expected valid JSON, found " + what});
    }
    return false;
}

bool ReadFile(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

}  // namespace engine::scenefile
