#pragma once

// A session written as a runner script: a first comment with the seed and scene to replay it with,
// the saved progress at the start as pref lines, then every input at its frame, with `frames N`
// between. `steeldune run --seed N --scene S --data EMPTY --script FILE` replays it headless to the
// same state.
//
// With a file open, each line goes to it, flushed, as soon as it is final, so a session that ends
// in a crash or a kill keeps everything up to its last input. An autoplay stretch is final when the
// bot hands back; what comes after it waits for it.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace store {
class PrefStore;
}

namespace window {

class Recorder {
   public:
    Recorder(uint64_t seed, std::string scene);
    // Where the session goes, opened before it starts; false with the reason when it cannot be.
    bool Open(const std::filesystem::path& file, std::string& why);
    // The saved progress as it stands before the first scene is made.
    void Start(const store::PrefStore& prefs);
    // A script line that takes effect after `frames` frames of the session, and runs `runs` frames
    // itself (an autoplay line).
    void At(uint64_t frames, std::string line, uint64_t runs = 0);
    // A line still to be settled by Replace (the bot's stretch, whose length is known at its end);
    // its index.
    size_t Pending(uint64_t frames, std::string line);
    void Replace(size_t index, std::string line, uint64_t runs);
    // The session ran this many frames in all. False with the reason when the file could not be
    // written.
    bool Finish(uint64_t frames, std::string& why);
    std::string Text() const;

    // A token as the script reader reads it back: quoted when it holds a blank, a quote or a
    // backslash, or is empty.
    static std::string Token(std::string_view text);

   private:
    struct Entry {
        uint64_t frames;
        std::string line;
        uint64_t runs;
        bool pending = false;
    };
    // The script from `done` frames on: `frames` lines up to the entry's frame, then its line.
    static void Append(std::string& out, uint64_t& done, const Entry& entry);
    static void RunTo(std::string& out, uint64_t& done, uint64_t frames);
    // The first comment and the pref lines.
    std::string Head() const;
    // Writes what has become final since the last call.
    void Drain();

    std::string header;
    std::vector<std::string> prefs;
    std::vector<Entry> entries;
    uint64_t total = 0;
    bool started = false, finished = false;

    std::ofstream file;
    size_t written = 0;     // entries already in the file
    uint64_t fileDone = 0;  // frames the file has run so far
    bool headWritten = false;
};

}  // namespace window
