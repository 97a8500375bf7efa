/*
 * Writes a session as a runner script that plays it again: the seed and scene in a comment, the
 * prefs at the start, then each command at its frame. Entries are kept in the order they came, and
 * the stretches between them become frames lines. Drain sends what is settled to the file and
 * stops at a pending entry, so later lines wait until that one is complete. Open and Start must
 * both have run before anything is written, and Finish adds the last stretch.
 */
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

// Quotes a text that is empty, starts with # or holds a blank, quote or backslash: a"b becomes
// "a\"b".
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

bool Recorder::Open(const std::filesystem::path& path, std::string& why) {
    file.open(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        why = "cannot open it for writing";
        return false;
    }
    return true;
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
    started = true;
    Drain();
}

void Recorder::At(uint64_t frames, std::string line, uint64_t runs) {
    entries.push_back({frames, std::move(line), runs});
    Drain();
}

// The index stays good for Replace because entries are only added at the end.
size_t Recorder::Pending(uint64_t frames, std::string line) {
    entries.push_back({frames, std::move(line), 0, true});
    return entries.size() - 1;
}

void Recorder::Replace(size_t index, std::string line, uint64_t runs) {
    if (index >= entries.size()) return;
    entries[index].line = std::move(line);
    entries[index].runs = runs;
    entries[index].pending = false;
    Drain();
}

bool Recorder::Finish(uint64_t frames, std::string& why) {
    total = frames;
    finished = true;
    // A line still pending goes out as it stands, so it cannot hold back the ones after it.
    for (Entry& e : entries) e.pending = false;
    Drain();
    if (!file.is_open()) return true;
    file.close();
    if (!file) {
        why = "cannot write it";
        return false;
    }
    return true;
}

void Recorder::RunTo(std::string& out, uint64_t& done, uint64_t frames) {
    // frames takes at most INT32_MAX: a longer stretch is written in parts.
    while (frames > done) {
        uint64_t n = std::min<uint64_t>(frames - done, INT32_MAX);
        out += "frames " + std::to_string(n) + "\n";
        done += n;
    }
}

void Recorder::Append(std::string& out, uint64_t& done, const Entry& e) {
    RunTo(out, done, e.frames);
    out += e.line + "\n";
    // The frames a line runs itself count as done: after an autoplay of 90 frames at frame 100, an
    // entry at 250 gets "frames 60" before it.
    done = std::max(done, e.frames + e.runs);
}

std::string Recorder::Head() const {
    std::string out = header;
    for (const auto& p : prefs) out += p + "\n";
    return out;
}

std::string Recorder::Text() const {
    std::string out = Head();
    uint64_t done = 0;
    for (const auto& e : entries) Append(out, done, e);
    RunTo(out, done, total);
    return out;
}

void Recorder::Drain() {
    if (!file.is_open() || !started || !file) return;
    std::string out;
    if (!headWritten) {
        out = Head();
        headWritten = true;
    }
    while (written < entries.size() && !entries[written].pending) Append(out, fileDone, entries[written++]);
    if (finished) RunTo(out, fileDone, total);
    if (out.empty()) return;
    file << out;
    // Flushed each time, so the file holds the settled lines even if the program ends without
    // Finish.
    file.flush();
}

}  // namespace window
