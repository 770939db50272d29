/*
 * Turns the text of a session script into a list of commands, then plays that list on a
 * ScriptTarget. Loading checks the file and passes its text to the parser, which stops at the
 * first bad line and leaves an error with no commands. The player walks the list with two
 * counters, the command index and the frame within that command. Each call to next() either feeds
 * input for one frame and returns true, or ends the session and returns false. Commands without
 * frames run between those frames, so they see the state left by the last frame that ran.
 */
#include "Script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace oden {

namespace {

enum class KeyType { INT, NUMBER, BOOL, STRING, LIST };

// The keys an expect may name, with the type that decides which operators and values fit.
// ScriptPlayer::expect() looks the same names up with at(), so a new numeric or bool key has to be
// added to its map there too. A second STRING key would need its own branch, since string values
// are compared with the scene alone.
const std::map<std::string, KeyType>& stateKeys() {
    static const std::map<std::string, KeyType> keys = {
        {"scene", KeyType::STRING},       {"money", KeyType::INT},
        {"foodCount", KeyType::INT},      {"firstPlay", KeyType::INT},
        {"potTime", KeyType::NUMBER},     {"seated", KeyType::INT},
        {"balloons", KeyType::INT},       {"uiState", KeyType::INT},
        {"currentMenu", KeyType::INT},    {"menuDepth", KeyType::INT},
        {"windowRequests", KeyType::INT}, {"windowShown", KeyType::BOOL},
        {"endingShown", KeyType::BOOL},   {"ownerNew", KeyType::BOOL},
        {"guestsMet", KeyType::INT},      {"textsCollected", KeyType::INT},
        {"endingsOpen", KeyType::INT},    {"platformMessages", KeyType::LIST},
    };
    return keys;
}

// Splits on blanks; a token in double quotes may hold blanks (no escapes).
bool tokenize(const std::string& line, std::vector<std::string>& out, std::vector<bool>& quoted) {
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) return false;
            out.push_back(line.substr(i + 1, end - i - 1));
            quoted.push_back(true);
            i = end + 1;
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') return false;
            continue;
        }
        size_t end = line.find_first_of(" \t\r", i);
        if (end == std::string::npos) end = line.size();
        out.push_back(line.substr(i, end - i));
        quoted.push_back(false);
        i = end;
    }
    return true;
}

// True only when the whole string is one finite number. `out` is written even when the result is
// false, so callers must check the result first.
bool toNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtod reports a value out of range only through errno and does not clear it on success, so
    // an old error would spoil the check below.
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    // The end check refuses trailing text such as 12px, and isfinite refuses inf and nan, which
    // strtod accepts without an error.
    return *end == '\0' && errno == 0 && std::isfinite(out);
}

// Comments end a line unless inside a quoted value.
std::string stripComment(const std::string& line) {
    bool inQuote = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') inQuote = !inQuote;
        if (line[i] == '#' && !inQuote) return line.substr(0, i);
    }
    return line;
}

// Length of the UTF-8 sequence at `i`, or 0 when it is not a whole, shortest one.
size_t utf8Length(const std::string& s, size_t i) {
    unsigned char c = s[i];
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    // Keeps the payload bits of the lead byte: five for two bytes, four for three, three for four.
    // For C3 A9 this gives 3, and the loop makes it 3 << 6 | 0x29 = 0xE9.
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        unsigned char d = s[i + k];
        if ((d & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (d & 0x3F);
    }
    // Smallest code point that needs n bytes, indexed by n. C0 80 decodes to 0, below 0x80, so it
    // is refused as a longer spelling than necessary. Surrogates and values above 0x10FFFF are
    // refused with it.
    static const uint32_t LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < LEAST[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Sixty frames a second, rounded to the nearest: 0.5 s is 30 frames, 0.008 s is none. Callers cap
// the seconds first, which keeps the result within int.
int framesOf(double seconds) {
    return int(std::lround(seconds * 60));
}

std::string describe(const ScriptCommand& c) {
    std::ostringstream o;
    // The default of six digits would print 1234567 as 1.23457e+06.
    o.precision(15);
    if (c.valueType == ScriptCommand::STRING)
        o << '"' << c.string << '"';
    else if (c.valueType == ScriptCommand::BOOL)
        o << (c.flag ? "true" : "false");
    else
        o << c.number;
    return o.str();
}

} // namespace

std::string printable(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t n = utf8Length(text, i);
        unsigned char c = text[i];
        // The backslash is escaped as well, so a \x0a in the output always stands for a byte and
        // never for text that was typed that way.
        if (n > 1 || (n == 1 && c >= 0x20 && c != 0x7F && c != '\\')) {
            out.append(text, i, n);
            i += n;
            continue;
        }
        // Four characters and the terminator. `c` is unsigned, so %02x cannot grow past two
        // digits.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
        // Only one byte is consumed after a bad sequence, so valid text right behind it is still
        // recognised.
        ++i;
    }
    return out;
}

Script parseScript(const std::string& text, const std::string& name) {
    Script script;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Dropping the commands already read means a script with an error has nothing to play. Each
    // caller returns right after it.
    auto fail = [&](const std::string& why) {
        script.error = printable(name + ":" + std::to_string(lineNo) + ": " + why);
        script.commands.clear();
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::vector<std::string> t;
        std::vector<bool> quoted;
        if (!tokenize(stripComment(raw), t, quoted)) {
            fail("unbalanced quotes");
            return script;
        }
        if (t.empty()) continue;
        ScriptCommand c;
        c.line = lineNo;
        const std::string& cmd = t[0];
        // Requires exactly `count` bare numbers after the command and stores them in c.numbers.
        // The vector is complete only when this returns true, so the range checks below index it
        // behind && or `ok`. `nonNegativeLast` applies to the last number, which is the seconds
        // where it is used.
        auto numbers = [&](size_t count, bool nonNegativeLast) {
            if (t.size() != count + 1) return false;
            for (size_t i = 1; i <= count; ++i) {
                double v;
                if (quoted[i] || !toNumber(t[i], v)) return false;
                c.numbers.push_back(v);
            }
            return !nonNegativeLast || count == 0 || c.numbers.back() >= 0;
        };
        bool ok = true;
        if (cmd == "wait") {
            c.kind = ScriptCommand::WAIT;
            ok = numbers(1, true);
            // An hour is 216000 frames. The limit has its own message because it can point to the
            // command that fits.
            if (ok && c.numbers[0] > MAX_WAIT_SECONDS) {
                fail("wait: at most " + std::to_string(int(MAX_WAIT_SECONDS)) +
                     " s, played frame by frame; 'away S' stands for a longer absence");
                return script;
            }
            if (ok) c.frames = framesOf(c.numbers[0]);
        } else if (cmd == "tap") {
            c.kind = ScriptCommand::TAP;
            ok = numbers(2, false);
            // One frame for the touch down and one for the release.
            c.frames = 2;
        } else if (cmd == "drag") {
            c.kind = ScriptCommand::DRAG;
            ok = numbers(5, true) && c.numbers[4] <= 1e5;
            // One frame for the press, at least one move, and one for the release. 0.5 s gives 30
            // + 2 = 32 frames, and 0 s gives 3. The player gets the moves back by subtracting the
            // same 2.
            if (ok) c.frames = std::max(1, framesOf(c.numbers[4])) + 2;
        } else if (cmd == "back") {
            c.kind = ScriptCommand::BACK;
            ok = t.size() == 1;
            c.frames = 1;
        } else if (cmd == "away") {
            c.kind = ScriptCommand::AWAY;
            ok = numbers(1, true) && c.numbers[0] <= 1e10;
            c.frames = 1;
        } else if (cmd == "code") {
            c.kind = ScriptCommand::CODE;
            // Whole numbers strictly inside the 32-bit range, so the cast to int in next() loses
            // nothing.
            ok = numbers(1, false) && c.numbers[0] == std::floor(c.numbers[0]) &&
                 std::fabs(c.numbers[0]) < 2147483648.0;
            c.frames = 1;
        } else if (cmd == "shot" || cmd == "dump") {
            c.kind = cmd == "shot" ? ScriptCommand::SHOT : ScriptCommand::DUMP;
            // frames stays 0 here, which makes the player run the command without using up a
            // frame.
            ok = t.size() == 2 && !t[1].empty();
            if (ok) c.text = t[1];
        } else if (cmd == "expect") {
            c.kind = ScriptCommand::EXPECT;
            if (t.size() != 4) {
                fail("expect KEY OP VALUE");
                return script;
            }
            // Checking the key now reports a misspelt one before play starts, and lets expect()
            // use at() without a missing entry.
            auto key = stateKeys().find(t[1]);
            if (key == stateKeys().end()) {
                fail("unknown key '" + t[1] + "'");
                return script;
            }
            c.text = t[1];
            c.op = t[2];
            static const char* const OPS[] = {"==", "!=", "<", "<=", ">", ">=", "has"};
            bool knownOp = false;
            for (const char* op : OPS)
                knownOp = knownOp || c.op == op;
            if (!knownOp) {
                fail("unknown operator '" + c.op + "'");
                return script;
            }
            const std::string& v = t[3];
            // Quotes decide the type before the content does: "true" and "5" in quotes are
            // strings. A bare word that is neither a bool nor a number is refused.
            if (quoted[3]) {
                c.valueType = ScriptCommand::STRING;
                c.string = v;
            } else if (v == "true" || v == "false") {
                c.valueType = ScriptCommand::BOOL;
                c.flag = v == "true";
            } else if (toNumber(v, c.number)) {
                c.valueType = ScriptCommand::NUMBER;
            } else {
                fail("not a value: " + v + " (a number, true, false or a string in double quotes)");
                return script;
            }
            KeyType kt = key->second;
            // True for the four ordering operators, which only numeric keys accept. So `scene <
            // "a"` and `money has 3` are both refused here, while INT and NUMBER keys share the
            // last branch.
            bool isOrder = c.op != "==" && c.op != "!=" && c.op != "has";
            if (kt == KeyType::LIST)
                ok = c.op == "has" && c.valueType == ScriptCommand::STRING;
            else if (c.op == "has")
                ok = false;
            else if (kt == KeyType::BOOL)
                ok = c.valueType == ScriptCommand::BOOL && !isOrder;
            else if (kt == KeyType::STRING)
                ok = c.valueType == ScriptCommand::STRING && !isOrder;
            else
                ok = c.valueType == ScriptCommand::NUMBER;
            if (!ok) {
                fail("'" + c.op + " " + describe(c) + "' does not fit the key " + c.text);
                return script;
            }
        } else if (cmd == "quit") {
            c.kind = ScriptCommand::QUIT;
            ok = t.size() == 1;
        } else {
            fail("unknown command '" + cmd + "'");
            return script;
        }
        if (!ok) {
            fail("malformed " + cmd + " line");
            return script;
        }
        script.commands.push_back(c);
    }
    return script;
}

Script loadScript(const std::string& path) {
    Script s;
    // Returns a copy of `s` with the error set and no commands, so each failure can be a single
    // return.
    auto refuse = [&](const std::string& why) {
        s.error = printable(path + ": " + why);
        return s;
    };
    // Not blocking: a FIFO with no writer is refused below instead of waited on.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refuse("cannot read the script");
    struct stat st;
    // Asks about the open descriptor rather than the path, so the file checked is the one read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse("not a regular file");
    }
    std::string text;
    char buf[65536];
    ssize_t got;
    // The size is counted while reading, not taken from fstat, so a file that grows is still
    // bounded. The text can pass the limit by at most one buffer before the loop stops. A file of
    // exactly MAX_SCRIPT_BYTES is accepted.
    while ((got = ::read(fd, buf, sizeof buf)) > 0 && text.size() <= MAX_SCRIPT_BYTES)
        text.append(buf, size_t(got));
    ::close(fd);
    if (got < 0) return refuse("cannot read the script");
    if (text.size() > MAX_SCRIPT_BYTES)
        return refuse("larger than " + std::to_string(MAX_SCRIPT_BYTES) + " bytes: not a script");
    return parseScript(text, path);
}

// The script and the target are held by reference and must outlive the player.
ScriptPlayer::ScriptPlayer(const Script& script, ScriptTarget& target, std::string name)
    : _script(script), _target(target), _name(std::move(name)) {}

// Quits the target at most once, and not when it has already ended by itself.
void ScriptPlayer::finish() {
    if (_finished) return;
    _finished = true;
    if (!_target.ended()) _target.quit();
}

void ScriptPlayer::say(const ScriptCommand& c, const std::string& what) const {
    std::fprintf(stderr, "%s\n", printable(_name + ":" + std::to_string(c.line) + ": " + what).c_str());
}

// Compares one value of a fresh state with the command. It relies on parseScript having matched
// key, operator and value type, and does not check them again.
bool ScriptPlayer::expect(const ScriptCommand& c) {
    SessionState s = _target.state();
    std::string json = toJson(s);
    // Reports the actual value and returns false, so the checks below can end in `|| fail(...)`.
    auto fail = [&](const std::string& actual) {
        say(c, "expect failed: " + c.text + " " + c.op + " " + describe(c) + " (" + c.text + " is " + actual +
                   ")");
        return false;
    };
    if (c.text == "platformMessages") {
        // The whole message must be equal; a part of it does not count.
        for (const std::string& m : s.platformMessages)
            if (m == c.string) return true;
        std::string list = "[";
        for (size_t i = 0; i < s.platformMessages.size(); ++i)
            list += (i ? ", \"" : "\"") + s.platformMessages[i] + "\"";
        return fail(list + "]");
    }
    if (c.valueType == ScriptCommand::STRING) {
        bool eq = s.scene == c.string;
        return (c.op == "==" ? eq : !eq) || fail("\"" + s.scene + "\"");
    }
    const std::map<std::string, bool> flags = {
        {"windowShown", s.windowShown}, {"endingShown", s.endingShown}, {"ownerNew", s.ownerNew}};
    if (c.valueType == ScriptCommand::BOOL) {
        bool v = flags.at(c.text);
        bool eq = v == c.flag;
        return (c.op == "==" ? eq : !eq) || fail(v ? "true" : "false");
    }
    const std::map<std::string, double> numbers = {{"money", s.money},
                                                   {"foodCount", s.foodCount},
                                                   {"firstPlay", s.firstPlay},
                                                   {"potTime", s.potTime},
                                                   {"seated", s.seated},
                                                   {"balloons", s.balloons},
                                                   {"uiState", s.uiState},
                                                   {"currentMenu", s.currentMenu},
                                                   {"menuDepth", s.menuDepth},
                                                   {"windowRequests", s.windowRequests},
                                                   {"guestsMet", s.guestsMet},
                                                   {"textsCollected", s.textsCollected},
                                                   {"endingsOpen", s.endingsOpen}};
    double v = numbers.at(c.text);
    // Compared as the dump writes it (a float record field widened to double).
    bool met = c.op == "=="   ? v == c.number
               : c.op == "!=" ? v != c.number
               : c.op == "<"  ? v < c.number
               : c.op == "<=" ? v <= c.number
               : c.op == ">"  ? v > c.number
                              : v >= c.number;
    if (met) return true;
    // Fifteen digits show why an equality failed: a float holding 0.1 appears as
    // 0.100000001490116.
    std::ostringstream o;
    o.precision(15);
    o << v;
    return fail(o.str());
}

// A tap shows the rhythm: the first call presses and returns true, the second releases and returns
// true, and the third finds _sub at 2 and moves on to the next command. An expect after the tap
// therefore runs once the caller has played the release frame.
bool ScriptPlayer::next() {
    while (!_finished) {
        // The target may end during a frame. The remaining commands are then dropped and _result
        // stays as it is.
        if (_target.ended()) {
            _finished = true;
            return false;
        }
        if (_index >= _script.commands.size()) {
            finish();
            return false;
        }
        const ScriptCommand& c = _script.commands[_index];
        // The test for frames > 0 lets commands without frames reach the switch; otherwise 0 >= 0
        // would skip them before they ran.
        if (_sub >= c.frames && c.frames > 0) {
            ++_index;
            _sub = 0;
            continue;
        }
        const std::vector<double>& n = c.numbers;
        switch (c.kind) {
        case ScriptCommand::WAIT:
            // A wait that rounds to no frames must not return true, or it would cost one.
            if (c.frames == 0) {
                ++_index;
                continue;
            }
            break;
        case ScriptCommand::TAP:
            if (_sub == 0)
                _target.touchBegan(float(n[0]), float(n[1]));
            else
                _target.touchEnded(float(n[0]), float(n[1]));
            break;
        case ScriptCommand::DRAG: {
            int moves = c.frames - 2;
            if (_sub == 0) {
                _target.touchBegan(float(n[0]), float(n[1]));
            } else if (_sub <= moves) {
                // Runs from 1/moves to exactly 1, so the last move lands on the end point before
                // the release. `moves` is at least 1 for a parsed drag.
                double k = double(_sub) / moves;
                _target.touchMoved(float(n[0] + (n[2] - n[0]) * k), float(n[1] + (n[3] - n[1]) * k));
            } else {
                _target.touchEnded(float(n[2]), float(n[3]));
            }
            break;
        }
        case ScriptCommand::BACK:
            _target.backKey();
            break;
        case ScriptCommand::AWAY:
            _target.away(n[0]);
            break;
        case ScriptCommand::CODE:
            _target.code(int(n[0]));
            break;
        case ScriptCommand::SHOT: {
            std::string why;
            if (!_target.shot(c.text, &why)) {
                say(c, "shot: " + why);
                _result = 1;
                finish();
                return false;
            }
            ++_index;
            continue;
        }
        case ScriptCommand::DUMP: {
            std::ofstream out(c.text, std::ios::binary | std::ios::trunc);
            out << toJson(_target.state());
            // Output is buffered, so a write error may show only on the flush. A file that failed
            // to open is caught here too, as the stream keeps its failed state.
            if (!out.flush()) {
                say(c, "dump: cannot write " + c.text);
                _result = 1;
                finish();
                return false;
            }
            ++_index;
            continue;
        }
        case ScriptCommand::EXPECT:
            if (!expect(c)) {
                _result = 1;
                finish();
                return false;
            }
            ++_index;
            continue;
        case ScriptCommand::QUIT:
            finish();
            return false;
        }
        // Reached only by commands that take a frame; the others continue the loop or return
        // above.
        ++_sub;
        return true;
    }
    return false;
}

} // namespace oden
