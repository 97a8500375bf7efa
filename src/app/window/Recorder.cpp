#include "app/window/Recorder.h"

#include <algorithm>
#include <fstream>

#include "app/Format.h"
#include "platform/store/PrefStore.h"

namespace window {

Recorder::Recorder(uint64_t seed, std::string scene) {
    header =
        "# steeldune run --seed " + std::to_string(seed) + " --scene " + Token(scene) + " --data EMPTY --script FILE\n";
}

std::string Recorder::Token(std::string_view text) {
    bool plain = !text.empty() && text.front() != '#';
    for (char c : text) plain = plain && c != ' ' && c != '\t' && c != '\r' && c != '"' && c != '\\';
    if (plain) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

void Recorder::Start(const store::PrefStore& store) {
    prefs.clear();
    for (const auto& e : store.Entries()) {
        // A script line cannot hold a newline: such a key is named in a comment instead.
        if (e.key.find('\n') != std::string::npos) {
            prefs.push_back("# a stored key with a newline in its name is left out");
            continue;
        }
        prefs.push_back(e.isFloat ? "pref setf " + Token(e.key) + " " + app::FormatFloat(e.floatValue)
                                  : "pref set " + Token(e.key) + " " + std::to_string(e.intValue));
    }
}

size_t Recorder::At(uint64_t frames, std::string line, uint64_t runs) {
    entries.push_back({frames, std::move(line), runs});
    return entries.size() - 1;
}

void Recorder::Replace(size_t index, std::string line, uint64_t runs) {
    if (index >= entries.size()) return;
    entries[index].line = std::move(line);
    entries[index].runs = runs;
}

void Recorder::Finish(uint64_t frames) { total = frames; }

std::string Recorder::Text() const {
    std::string out = header;
    for (const auto& p : prefs) out += p + "\n";
    uint64_t done = 0;
    auto runTo = [&](uint64_t frames) {
        // frames takes at most INT32_MAX: a longer stretch is written in parts.
        while (frames > done) {
            uint64_t n = std::min<uint64_t>(frames - done, INT32_MAX);
            out += "frames " + std::to_string(n) + "\n";
            done += n;
        }
    };
    for (const auto& e : entries) {
        runTo(e.frames);
        out += e.line + "\n";
        done = std::max(done, e.frames + e.runs);
    }
    runTo(total);
    return out;
}

bool Recorder::Write(const std::filesystem::path& file, std::string& why) const {
    std::ofstream out(file, std::ios::binary);
    if (!out) {
        why = "cannot open it for writing";
        return false;
    }
    out << Text();
    out.close();
    if (!out) {
        why = "cannot write it";
        return false;
    }
    return true;
}

}  // namespace window
