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
// time. It also keeps where the parser stopped, which not every parser error says.
class DocumentBuilder : public nlohmann::json_sax<json> {
   public:
    bool null() override { return Add(nullptr); }
    bool boolean(bool v) override { return Add(v); }
    bool number_integer(number_integer_t v) override { return Add(v); }
    bool number_unsigned(number_unsigned_t v) override { return Add(v); }
    bool number_float(number_float_t v, const string_t&) override { return Add(v); }
    bool string(string_t& v) override { return Add(std::move(v)); }
    bool binary(binary_t& v) override { return Add(json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return Open(json::object()); }
    bool key(string_t& k) override {
        pendingKey = std::move(k);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(json::array()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& ex) override {
        errorId = ex.id;
        error = ex.what();
        end = position;
        token = lastToken;
        return false;
    }

    json root;
    int errorId = 0;
    std::string error;
    size_t end = 0;  // just past the token where the parser stopped
    std::string token;

   private:
    using Entries = json::object_t::Container;
    static constexpr size_t kIndexedFrom = 32;  // below this a linear search is quicker
    struct Level {
        json* value;
        std::unordered_map<std::string, size_t> index;
    };

    bool Add(json&& v) {
        Place(std::move(v));
        return true;
    }
    bool Open(json&& v) {
        levels.push_back({Place(std::move(v)), {}});
        return true;
    }
    bool Close() {
        levels.pop_back();
        return true;
    }
    // A duplicate key keeps its place and takes the later value, as json::parse does.
    json* Place(json&& v) {
        if (levels.empty()) {
            root = std::move(v);
            return &root;
        }
        Level& level = levels.back();
        if (level.value->is_array()) {
            auto& array = level.value->get_ref<json::array_t&>();
            array.push_back(std::move(v));
            return &array.back();
        }
        Entries& entries = level.value->get_ref<json::object_t&>();
        size_t slot = entries.size();
        if (entries.size() < kIndexedFrom) {
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].first == pendingKey) slot = i;
        } else {
            if (level.index.empty())
                for (size_t i = 0; i < entries.size(); ++i) level.index.emplace(entries[i].first, i);
            slot = level.index.try_emplace(pendingKey, entries.size()).first->second;
        }
        if (slot < entries.size()) {
            entries[slot].second = std::move(v);
            return &entries[slot].second;
        }
        entries.emplace_back(std::move(pendingKey), std::move(v));
        return &entries.back().second;
    }

    std::vector<Level> levels;
    std::string pendingKey;
};

}  // namespace

bool ParseJsonText(const std::string& text, const std::string& file, json& out, std::vector<LoadError>& errors) {
    if (auto deep = FindTooDeepJson(text)) {
        errors.push_back({file, LineAndColumn(text, *deep + 1),
                          "expected JSON nested at most " + std::to_string(kMaxJsonDepth) + " deep, found deeper"});
        return false;
    }
    DocumentBuilder builder;
    if (json::sax_parse(text, &builder)) {
        out = std::move(builder.root);
        return true;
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
