// A scripted session: one command a line, parsed whole before any frame runs,
// then played on a SessionDriver (or a test's stand-in) frame by frame.
//
//   wait S | tap X Y | drag X1 Y1 X2 Y2 S | back | away S | code N
//   shot FILE.png | dump FILE.json | expect KEY OP VALUE | quit
//
// `#` starts a comment. A malformed line, an unknown command or key is a parse
// error (exit 2); a failed expect stops the script (exit 1).
#pragma once

#include "SessionDriver.h"

#include <cstddef>
#include <string>
#include <vector>

namespace oden {

struct ScriptCommand {
    enum Kind { WAIT, TAP, DRAG, BACK, AWAY, CODE, SHOT, DUMP, EXPECT, QUIT };
    Kind kind = WAIT;
    int line = 0;
    std::vector<double> numbers; // coordinates, seconds, the code
    std::string text;            // file name, or the expect key
    std::string op;              // expect
    enum ValueType { NUMBER, BOOL, STRING } valueType = NUMBER;
    double number = 0;
    bool flag = false;
    std::string string;
    int frames = 0; // frames the command runs
};

struct Script {
    std::vector<ScriptCommand> commands;
    // Empty when the script parsed; else "FILE:LINE: what is wrong".
    std::string error;
};

// A script is a regular file of at most 1 MiB; a wait, at most an hour of frames.
constexpr size_t MAX_SCRIPT_BYTES = 1 << 20;
constexpr double MAX_WAIT_SECONDS = 3600;

Script parseScript(const std::string& text, const std::string& name);
Script loadScript(const std::string& path);
// `text` for one line of a message: control bytes, a backslash and bytes that
// are not UTF-8 as \xNN.
std::string printable(const std::string& text);

// What a script plays on: the input of the coming frame, shots, the state.
class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;
    virtual void touchBegan(float x, float y) = 0;
    virtual void touchMoved(float x, float y) = 0;
    virtual void touchEnded(float x, float y) = 0;
    virtual void backKey() = 0;
    virtual void away(double seconds) = 0;
    virtual void code(int n) = 0;
    virtual bool shot(const std::string& path, std::string* error) = 0;
    virtual SessionState state() const = 0;
    virtual void quit() = 0;
    virtual bool ended() const = 0;
};

// The real game, through the session driver.
class DriverTarget : public ScriptTarget {
public:
    explicit DriverTarget(SessionDriver& driver) : _d(driver) {}
    void touchBegan(float x, float y) override { _d.touchBegan(x, y); }
    void touchMoved(float x, float y) override { _d.touchMoved(x, y); }
    void touchEnded(float x, float y) override { _d.touchEnded(x, y); }
    void backKey() override { _d.backKey(); }
    void away(double seconds) override { _d.away(seconds); }
    void code(int n) override { _d.code(n); }
    bool shot(const std::string& path, std::string* error) override { return _d.shot(path, error); }
    SessionState state() const override { return _d.state(); }
    void quit() override { _d.quit(); }
    bool ended() const override { return _d.ended(); }

private:
    SessionDriver& _d;
};

// Plays a script one frame at a time. Between frames call next(): it runs the
// commands that take no frame, feeds the input of the coming frame and says
// whether a frame should run now. Headless: while (p.next()) driver.frame();
class ScriptPlayer {
public:
    ScriptPlayer(const Script& script, ScriptTarget& target, std::string name);
    bool next();
    // 0: every expect met; 1: an expect failed or a shot/dump could not be written.
    int result() const { return _result; }
    bool finished() const { return _finished; }

private:
    bool expect(const ScriptCommand& c);
    // One line on stderr: "FILE:LINE: what", its bytes made printable.
    void say(const ScriptCommand& c, const std::string& what) const;
    void finish();

    const Script& _script;
    ScriptTarget& _target;
    std::string _name;
    size_t _index = 0;
    int _sub = 0;
    int _result = 0;
    bool _finished = false;
};

} // namespace oden
