#include <cmath>
#include <cstdint>
#include <cstdlib>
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

// The values of the open arrays and objects wait on one stack and each container is made at its
// end with its exact size, so no container grows (moving an ordered object's entries copies their
// keys). Objects of many keys find duplicates through an index: the ordered object looks each new
// key up one by one, so an object of many keys took quadratic time.
struct OpenContainers {
    static constexpr size_t kIndexedFrom = 32;  // below this a linear search is quicker
    std::vector<json> values;                   // of the open containers, innermost last
    std::vector<std::string> keys;              // of the open objects' values, in step with those values
    std::unordered_map<std::string_view, size_t> index;

    json MakeArray(size_t firstValue) {
        json array = json::array();
        auto& items = array.get_ref<json::array_t&>();
        items.reserve(values.size() - firstValue);
        for (size_t i = firstValue; i < values.size(); ++i) items.push_back(std::move(values[i]));
        values.resize(firstValue);
        return array;
    }
    // A duplicate key keeps its place and takes the later value, as json::parse does.
    json MakeObject(size_t firstValue, size_t firstKey) {
        size_t count = values.size() - firstValue;
        json object = json::object();
        json::object_t::Container& entries = object.get_ref<json::object_t&>();
        entries.reserve(count);
        bool indexed = count >= kIndexedFrom;
        if (indexed) index.clear();
        for (size_t i = 0; i < count; ++i) {
            std::string& key = keys[firstKey + i];
            json& value = values[firstValue + i];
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
        values.resize(firstValue);
        keys.resize(firstKey);
        return object;
    }
};

// Builds the document as json::parse does, with its containers made at their full size. It also
// keeps where the parser stopped, which not every parser error says, and stops at a value nested
// too deep, before the document holds it.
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
        open.keys.push_back(std::move(k));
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
    struct Level {
        size_t firstValue, firstKey;
    };

    bool Add(json&& v) {
        if (levels.empty())
            root = std::move(v);
        else
            open.values.push_back(std::move(v));
        return true;
    }
    bool Open() {
        if (levels.size() >= kMaxJsonDepth) {
            tooDeep = true;
            return false;
        }
        levels.push_back({open.values.size(), open.keys.size()});
        return true;
    }

    std::vector<Level> levels;
    OpenContainers open;
};

bool DocumentBuilder::end_array() {
    Level level = levels.back();
    levels.pop_back();
    return Add(open.MakeArray(level.firstValue));
}

bool DocumentBuilder::end_object() {
    Level level = levels.back();
    levels.pop_back();
    return Add(open.MakeObject(level.firstValue, level.firstKey));
}

// Reads the JSON that scene files hold (ASCII text without \u escapes, numbers in range, nesting
// within the limit) into the document json::parse would make, at a fraction of the library
// parser's cost. On anything else, errors included, it gives up, and the library's parser reads
// the text and says what is wrong.
class PlainReader {
   public:
    explicit PlainReader(std::string_view text) : at(text.data()), end(text.data() + text.size()) {}

    bool Read(json& out) {
        if (!Value(out, 0)) return false;
        SkipSpace();
        return at == end;
    }

   private:
    void SkipSpace() {
        while (at != end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t')) ++at;
    }
    bool Take(char c) {
        SkipSpace();
        if (at == end || *at != c) return false;
        ++at;
        return true;
    }
    bool Literal(std::string_view word, json value, json& out) {
        if (size_t(end - at) < word.size() || std::string_view(at, word.size()) != word) return false;
        at += word.size();
        out = std::move(value);
        return true;
    }

    bool Value(json& out, size_t depth) {
        SkipSpace();
        if (at == end) return false;
        switch (*at) {
            case '{': return Object(out, depth + 1);
            case '[': return Array(out, depth + 1);
            case '"': {
                std::string text;
                if (!String(text)) return false;
                out = std::move(text);
                return true;
            }
            case 't': return Literal("true", true, out);
            case 'f': return Literal("false", false, out);
            case 'n': return Literal("null", nullptr, out);
            default: return Number(out);
        }
    }

    bool Array(json& out, size_t depth) {
        if (depth > kMaxJsonDepth) return false;
        ++at;
        size_t first = open.values.size();
        if (!Take(']')) {
            do {
                json v;
                if (!Value(v, depth)) return false;
                open.values.push_back(std::move(v));
            } while (Take(','));
            if (!Take(']')) return false;
        }
        out = open.MakeArray(first);
        return true;
    }

    bool Object(json& out, size_t depth) {
        if (depth > kMaxJsonDepth) return false;
        ++at;
        size_t firstValue = open.values.size(), firstKey = open.keys.size();
        if (!Take('}')) {
            do {
                SkipSpace();
                std::string key;
                if (at == end || *at != '"' || !String(key) || !Take(':')) return false;
                open.keys.push_back(std::move(key));
                json v;
                if (!Value(v, depth)) return false;
                open.values.push_back(std::move(v));
            } while (Take(','));
            if (!Take('}')) return false;
        }
        out = open.MakeObject(firstValue, firstKey);
        return true;
    }

    bool String(std::string& out) {
        ++at;
        const char* run = at;
        while (at != end) {
            unsigned char c = static_cast<unsigned char>(*at);
            if (c == '"') {
                out.append(run, at);
                ++at;
                return true;
            }
            if (c < 0x20 || c >= 0x80) return false;
            if (c != '\\') {
                ++at;
                continue;
            }
            out.append(run, at);
            if (++at == end) return false;
            switch (*at) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                default: return false;
            }
            run = ++at;
        }
        return false;
    }

    // As the library reads them: an integer is unsigned unless it has a minus sign; a fraction or
    // an exponent makes a double.
    bool Number(json& out) {
        const char* start = at;
        bool negative = at != end && *at == '-';
        if (negative) ++at;
        auto digits = [&] {
            const char* from = at;
            while (at != end && *at >= '0' && *at <= '9') ++at;
            return at - from;
        };
        const char* intStart = at;
        if (digits() == 0) return false;
        if (*intStart == '0' && at - intStart > 1) return false;
        bool isFloat = false;
        if (at != end && *at == '.') {
            ++at;
            if (digits() == 0) return false;
            isFloat = true;
        }
        if (at != end && (*at == 'e' || *at == 'E')) {
            ++at;
            if (at != end && (*at == '+' || *at == '-')) ++at;
            if (digits() == 0) return false;
            isFloat = true;
        }
        if (isFloat) {
            // The library's own conversion, so the double is the one it would make; the text is
            // a whole std::string, so the conversion stops at its end at the latest.
            char* stop = nullptr;
            double d = std::strtod(start, &stop);
            if (stop != at || !std::isfinite(d)) return false;
            out = d;
            return true;
        }
        uint64_t magnitude = 0;
        for (const char* c = intStart; c != at; ++c) {
            uint64_t digit = uint64_t(*c - '0');
            if (magnitude > (UINT64_MAX - digit) / 10) return false;
            magnitude = magnitude * 10 + digit;
        }
        if (!negative) {
            out = json::number_unsigned_t(magnitude);
        } else {
            if (magnitude > uint64_t(INT64_MAX) + 1) return false;
            out = json::number_integer_t(magnitude == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(magnitude));
        }
        return true;
    }

    const char* at;
    const char* end;
    OpenContainers open;
};

}  // namespace

bool ParseJsonText(const std::string& text, const std::string& file, json& out, std::vector<LoadError>& errors) {
    if (json plain; PlainReader(text).Read(plain)) {
        out = std::move(plain);
        return true;
    }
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
