#pragma once

// What a running script has at hand: the engine, the output so far and the state of the expects.
// The commands' run functions (Commands*.cpp) act through it.

#include <ostream>
#include <string>
#include <vector>

#include "app/Script.h"
#include "platform/engine/Engine.h"

namespace app {

// Every printed line goes out and into the list that `expect line` searches. It is flushed after
// each script line and each frame that printed, so a watcher sees lines as they come and a killed
// run loses none; a frame that printed nothing costs no flush.
class Output {
   public:
    explicit Output(std::ostream& out) : out(out) {}
    void Emit(const std::string& line) {
        lines.push_back(line);
        out << line << '\n';
        unflushed = true;
    }
    void Flush() {
        if (!unflushed) return;
        out.flush();
        unflushed = false;
    }
    std::vector<std::string> lines;

   private:
    std::ostream& out;
    bool unflushed = false;
};

// What the window lends a script that plays against it; a headless run has none.
class RunnerHost {
   public:
    virtual ~RunnerHost() = default;
    // One frame of the game in real time, drawn and shown.
    virtual void Frame() = 0;
    // A command is about to run (a recording copies it).
    virtual void BeforeCommand(const Command& c) = 0;
    // Saves the window as a PNG; returns the line to print.
    virtual std::string Screenshot(const std::string& file) = 0;
};

class Runner {
   public:
    Runner(engine::Engine& engine, const Script& script, Output& output)
        : engine(engine), script(script), output(output) {}

    // Runs commands [from, to); false once the game has quit.
    bool Run(size_t from, size_t to);
    bool AnyFailed() const { return failed; }

    // A script error at the line that runs.
    [[noreturn]] void Fail(const std::string& message) const;
    // A failed expect: reported, and the script goes on.
    void ExpectFail(const std::string& expected, const std::string& got);
    void Emit(const std::string& line) { output.Emit(line); }
    // Runs n frames, fewer when the game quits.
    void Frames(int n);
    // The node a runner path names (README, "Paths"); a script error when there is none.
    engine::Node* Resolve(const std::string& path) const;
    // Finds an output line equal to LINE after the cursor; moves the cursor past it when found and asked to.
    bool FindLine(const std::string& line, bool advance);

    engine::Engine& engine;
    RunnerHost* host = nullptr;

   private:
    std::vector<engine::Node*> AllRoots() const;
    engine::Node* Walk(engine::Node* node, std::string_view rest, const std::string& path) const;
    size_t ParseIndex(std::string_view digits, const std::string& path) const;
    engine::Node* PlainPath(const std::string& path, const std::string& shownAs) const;
    engine::Node* FollowField(engine::Component& comp, const std::string& fieldChain, const std::string& path) const;

    const Script& script;
    Output& output;
    const Command* current = nullptr;
    size_t lineCursor = 0;
    bool failed = false;
};

}  // namespace app
