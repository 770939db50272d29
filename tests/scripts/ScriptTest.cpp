// The script parser and player on a recording stand-in for the game: what each
// command parses to, every refusal with its line, what each frame is fed, and
// how expects compare.
#include "Script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace oden {
namespace {

// Logs each input with the frame it is fed to; expects read `state`.
class Recorder : public ScriptTarget {
public:
    // What state() hands the player: expects are compared with it and dump writes it out. Tests
    // fill it in before playing.
    SessionState state_;
    std::vector<std::string> log;
    // Advanced by play(), not by the inputs, so everything fed during one next() carries the same
    // number.
    int frame = 0;
    bool shotFails = false;
    bool quitCalled = false;
    // Stands for a game that ended without the script's quit; kept apart from quitCalled so a test
    // can tell the two.
    bool endedOutside = false;

    void touchBegan(float x, float y) override { note("began", x, y); }
    void touchMoved(float x, float y) override { note("moved", x, y); }
    void touchEnded(float x, float y) override { note("ended", x, y); }
    void backKey() override { add("back"); }
    void away(double seconds) override { add("away " + num(seconds)); }
    void code(int n) override { add("code " + std::to_string(n)); }
    // Logs the attempt before failing, so a test can see that the shot was tried.
    bool shot(const std::string& path, std::string* error) override {
        add("shot " + path);
        if (shotFails && error) *error = "cannot write " + path;
        return !shotFails;
    }
    SessionState state() const override { return state_; }
    void quit() override { quitCalled = true; }
    bool ended() const override { return quitCalled || endedOutside; }

private:
    // Default stream formatting drops trailing zeros and keeps six significant digits, so 20.0f is
    // logged as "20" and tiny float errors in a drag's steps do not show.
    static std::string num(double v) {
        std::ostringstream o;
        o << v;
        return o.str();
    }
    void add(const std::string& what) { log.push_back(std::to_string(frame) + " " + what); }
    void note(const char* what, float x, float y) { add(std::string(what) + " " + num(x) + " " + num(y)); }
};

// Plays `text` to its end on `r`, one frame a true next(); the player's result.
int play(const std::string& text, Recorder& r) {
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions that return
    // void.
    Script script = parseScript(text, "t");
    EXPECT_EQ(script.error, "") << text;
    ScriptPlayer player(script, r, "t");
    // The call that returns false adds no frame, so r.frame ends as the number of frames the
    // script took.
    while (player.next())
        ++r.frame;
    EXPECT_TRUE(player.finished());
    return player.result();
}

TEST(ScriptParse, EachCommandParsesToItsKindNumbersAndFrames) {
    struct Case {
        const char* line;
        ScriptCommand::Kind kind;
        std::vector<double> numbers;
        int frames;
        const char* text;
    };
    // Frames are seconds * 60, rounded: 0.295 gives 17.7 and so 18, 0.29 gives 17.4 and so 17, and
    // 0.0083 gives 0.498 and so none. A tap takes one frame to begin and one to end. A drag adds
    // those two to its moves: 0.058 s is 3.48, so 3 moves and 5 frames.
    const Case cases[] = {
        {"wait 1", ScriptCommand::WAIT, {1}, 60, ""},
        {"wait 0.3", ScriptCommand::WAIT, {0.3}, 18, ""}, // 17.99...: rounded, not cut
        {"wait 0.295", ScriptCommand::WAIT, {0.295}, 18, ""},
        {"wait 0.29", ScriptCommand::WAIT, {0.29}, 17, ""},
        {"wait 0.01", ScriptCommand::WAIT, {0.01}, 1, ""},
        {"wait 0.0083", ScriptCommand::WAIT, {0.0083}, 0, ""},
        {"wait 0", ScriptCommand::WAIT, {0}, 0, ""},
        {"wait 3600", ScriptCommand::WAIT, {3600}, 216000, ""}, // the longest
        {"tap -216 -366", ScriptCommand::TAP, {-216, -366}, 2, ""},
        {"drag -270 340 250 340 0.05", ScriptCommand::DRAG, {-270, 340, 250, 340, 0.05}, 5, ""},
        {"drag 0 0 1 1 0.058", ScriptCommand::DRAG, {0, 0, 1, 1, 0.058}, 5, ""},
        {"drag 0 0 1 1 0", ScriptCommand::DRAG, {0, 0, 1, 1, 0}, 3, ""}, // one move at least
        {"back", ScriptCommand::BACK, {}, 1, ""},
        {"away 40", ScriptCommand::AWAY, {40}, 1, ""},
        {"code -3", ScriptCommand::CODE, {-3}, 1, ""},
        {"shot title.png", ScriptCommand::SHOT, {}, 0, "title.png"},
        {"shot \"a b#c.png\"  # a comment", ScriptCommand::SHOT, {}, 0, "a b#c.png"},
        {"dump state.json", ScriptCommand::DUMP, {}, 0, "state.json"},
        {"quit", ScriptCommand::QUIT, {}, 0, ""},
        {"\tback   # trailing", ScriptCommand::BACK, {}, 1, ""},
    };
    for (const Case& c : cases) {
        Script s = parseScript(std::string("# first line\n\n") + c.line + "\n", "t");
        ASSERT_EQ(s.error, "") << c.line;
        ASSERT_EQ(s.commands.size(), 1u) << c.line;
        const ScriptCommand& got = s.commands[0];
        EXPECT_EQ(got.kind, c.kind) << c.line;
        EXPECT_EQ(got.line, 3) << c.line;
        EXPECT_EQ(got.numbers, c.numbers) << c.line;
        EXPECT_EQ(got.frames, c.frames) << c.line;
        EXPECT_EQ(got.text, c.text) << c.line;
    }
}

TEST(ScriptParse, ExpectValuesKeepTheirTypeAndQuotedText) {
    // The way a value is written decides its type: quoted text is a STRING, true or false a BOOL,
    // a bare number a NUMBER. A # inside quotes belongs to the text; outside it starts a comment.
    Script s = parseScript("expect scene != \"a # b\"   # not a comment inside quotes\n"
                           "expect money <= -2.5\n"
                           "expect endingShown == false\n"
                           "expect platformMessages has \"ShowVideo\"\n",
                           "t");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.commands.size(), 4u);
    EXPECT_EQ(s.commands[0].op, "!=");
    EXPECT_EQ(s.commands[0].valueType, ScriptCommand::STRING);
    EXPECT_EQ(s.commands[0].string, "a # b");
    EXPECT_EQ(s.commands[1].text, "money");
    EXPECT_EQ(s.commands[1].op, "<=");
    EXPECT_EQ(s.commands[1].valueType, ScriptCommand::NUMBER);
    EXPECT_EQ(s.commands[1].number, -2.5);
    EXPECT_EQ(s.commands[2].valueType, ScriptCommand::BOOL);
    EXPECT_FALSE(s.commands[2].flag);
    EXPECT_EQ(s.commands[3].string, "ShowVideo");
}

TEST(ScriptParse, EveryRefusalNamesItsLine) {
    struct Case {
        const char* line;
        const char* why;
    };
    // A negative wait is malformed, while one that is merely too long gets a message of its own.
    // 3000000000 is refused because it does not fit a 32-bit int. The "does not fit" cases pair a
    // known key with an operator or value of the wrong type: money takes no text and no has, scene
    // no ordering, windowShown neither ordering nor a number, and platformMessages neither == nor
    // a number.
    const Case cases[] = {
        {"wait -0.5", "malformed wait line"},
        {"wait 3600.01", "wait: at most 3600 s, played frame by frame; 'away S' stands for a longer absence"},
        {"wait 1e7", "wait: at most 3600 s"},
        {"wait", "malformed wait line"},
        {"wait 1 2", "malformed wait line"},
        {"wait \"1\"", "malformed wait line"},
        {"wait nan", "malformed wait line"},
        {"wait 1s", "malformed wait line"},
        {"tap 1", "malformed tap line"},
        {"tap 1 2 3", "malformed tap line"},
        {"tap x 2", "malformed tap line"},
        {"drag 0 0 1 1", "malformed drag line"},
        {"drag 0 0 1 1 -1", "malformed drag line"},
        {"drag 0 0 1 1 1e6", "malformed drag line"},
        {"back 1", "malformed back line"},
        {"away -1", "malformed away line"},
        {"away 1e11", "malformed away line"},
        {"code 1.5", "malformed code line"},
        {"code 3000000000", "malformed code line"},
        {"shot", "malformed shot line"},
        {"shot \"\"", "malformed shot line"},
        {"dump a b", "malformed dump line"},
        {"quit now", "malformed quit line"},
        {"jump 1", "unknown command 'jump'"},
        {"expect money >= ", "expect KEY OP VALUE"},
        {"expect cash >= 1", "unknown key 'cash'"},
        {"expect money =< 1", "unknown operator '=<'"},
        {"expect money == lots", "not a value: lots"},
        {"expect money == \"1\"", "'== \"1\"' does not fit the key money"},
        {"expect money has 1", "'has 1' does not fit the key money"},
        {"expect scene < \"game\"", "'< \"game\"' does not fit the key scene"},
        {"expect scene == 1", "'== 1' does not fit the key scene"},
        {"expect windowShown >= true", "'>= true' does not fit the key windowShown"},
        {"expect windowShown == 1", "'== 1' does not fit the key windowShown"},
        {"expect platformMessages == \"start\"", "'== \"start\"' does not fit the key platformMessages"},
        {"expect platformMessages has 1", "'has 1' does not fit the key platformMessages"},
        {"shot \"a.png", "unbalanced quotes"},
        {"shot \"a\"b.png", "unbalanced quotes"},
    };
    for (const Case& c : cases) {
        // Good lines, a comment and a blank before: the refusal names line 5.
        Script s = parseScript(std::string("wait 1\n# note\n\ntap 0 0\n") + c.line + "\nwait 1\n", "x.txt");
        // rfind with position 0 matches only at the start, so the table may give just the
        // beginning of a message.
        EXPECT_EQ(s.error.rfind(std::string("x.txt:5: ") + c.why, 0), 0u) << c.line << " gave: " << s.error;
        // One bad line discards the good ones before it as well, so a script is never half
        // accepted.
        EXPECT_TRUE(s.commands.empty()) << c.line;
    }
}

TEST(ScriptParse, BytesThatAreNotTextAreEscapedInTheErrorLine) {
    struct Case {
        // A std::string, because one case holds a zero byte, at which a plain C string would end.
        std::string line;
        const char* why;
    };
    // Control bytes, the backslash and bytes that do not form valid UTF-8 come out as \xNN, one
    // escape for each byte. Valid multi-byte characters are left as they are, even right after a
    // bad byte: in the first case \xff is escaped and the three bytes behind it stay one
    // character.
    const Case cases[] = {
        {"\x01\xff\xe5\x85\xb3 1", "unknown command '\\x01\\xff关'"}, // UTF-8 stays, the rest does not
        {"jump\x1b[2J", "unknown command 'jump\\x1b[2J'"},
        {"a\\b", "unknown command 'a\\x5cb'"}, // a backslash is escaped too, so the line reads back
        {"expect money == \x7f", "not a value: \\x7f "},
        {"\xc0\xaf", "unknown command '\\xc0\\xaf'"},                   // an overlong '/'
        {"\xed\xa0\x80", "unknown command '\\xed\\xa0\\x80'"},          // a surrogate
        {"\xe5\x85", "unknown command '\\xe5\\x85'"},                   // cut short
        {"\xf4\x90\x80\x80", "unknown command '\\xf4\\x90\\x80\\x80'"}, // past U+10FFFF
        {std::string("x\0y", 3), "unknown command 'x\\x00y'"},
    };
    for (const Case& c : cases) {
        // The script's name goes through the same escaping, so its carriage return appears as
        // \x0d.
        Script s = parseScript("wait 1\n" + c.line + "\n", "x\r.txt");
        EXPECT_EQ(s.error.rfind(std::string("x\\x0d.txt:2: ") + c.why, 0), 0u)
            << c.why << " gave: " << s.error;
    }
}

// What loadScript takes: a regular file of at most MAX_SCRIPT_BYTES.
TEST(ScriptLoad, OnlyARegularFileOfBoundedSizeIsRead) {
    std::string dir =
        std::string(std::getenv("ODEN_TEST_TMP") ? std::getenv("ODEN_TEST_TMP") : "/tmp") + "/script-load";
    // The result is ignored because the directory may be left from an earlier run.
    mkdir(dir.c_str(), 0755);
    // Returns the path so that files can be created inside the case table. The temporary stream is
    // closed at the end of its statement, so the text is on disk before the path is used.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name, std::ios::binary | std::ios::trunc) << text;
        return dir + "/" + name;
    };
    // The newlines and the five bytes of "quit\n" add up to exactly the limit. With the only
    // command at the very end, finding it proves the whole file was read.
    std::string quitAtEnd = std::string(MAX_SCRIPT_BYTES - 5, '\n') + "quit\n";
    std::string fifo = dir + "/fifo";
    // mkfifo fails if the name exists, so a pipe left by an earlier run has to go first.
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        std::string path;
        std::string error; // empty: read and parsed
        size_t commands;
    };
    // over.txt is one byte past the limit. Opening a pipe to read normally blocks until a writer
    // comes, and /dev/zero has no end, so both must be turned down by file type and not by
    // reading.
    const Case cases[] = {
        {write("ok.txt", "back\nquit\n"), "", 2},
        {write("full.txt", quitAtEnd), "", 1},
        {write("over.txt", quitAtEnd + "\n"), dir + "/over.txt: larger than 1048576 bytes: not a script", 0},
        {dir, dir + ": not a regular file", 0},
        {fifo, fifo + ": not a regular file", 0}, // no writer: refused, not waited on
        {"/dev/zero", "/dev/zero: not a regular file", 0},
        {dir + "/missing.txt", dir + "/missing.txt: cannot read the script", 0},
    };
    for (const Case& c : cases) {
        Script s = loadScript(c.path);
        EXPECT_EQ(s.error, c.error) << c.path;
        EXPECT_EQ(s.commands.size(), c.commands) << c.path;
    }
}

TEST(ScriptPlayer, EachFrameIsFedItsInput) {
    struct Case {
        const char* script;
        std::vector<std::string> log;
        int frames;
    };
    // Frames count from 0: a wait of 0.3 s fills frames 0 to 17, so the tap begins at 18. The drag
    // covers 60 in 3 moves, 20 a frame, and ends one frame after its last move. After away in
    // frame 0, a wait of 0.1 s takes frames 1 to 6 and code falls on 7. Shots take no frame, so
    // both share frame 0 with the start of the tap.
    const Case cases[] = {
        {"wait 0.3", {}, 18},
        {"wait 0.3\ntap 3 4", {"18 began 3 4", "19 ended 3 4"}, 20},
        {"drag 0 0 60 -30 0.05",
         {"0 began 0 0", "1 moved 20 -10", "2 moved 40 -20", "3 moved 60 -30", "4 ended 60 -30"},
         5},
        {"drag 5 6 7 8 0", {"0 began 5 6", "1 moved 7 8", "2 ended 7 8"}, 3},
        {"back\nback", {"0 back", "1 back"}, 2},
        {"away 40\nwait 0.1\ncode 7", {"0 away 40", "7 code 7"}, 8},
        {"shot a.png\nshot b.png\ntap 0 0",
         {"0 shot a.png", "0 shot b.png", "0 began 0 0", "1 ended 0 0"},
         2},
        {"wait 0\nback", {"0 back"}, 1},
        {"back\nquit\nback", {"0 back"}, 1},
    };
    for (const Case& c : cases) {
        Recorder r;
        EXPECT_EQ(play(c.script, r), 0) << c.script;
        EXPECT_EQ(r.log, c.log) << c.script;
        EXPECT_EQ(r.frame, c.frames) << c.script;
        // Holds for the scripts without a quit line too: running out of commands also quits the
        // game.
        EXPECT_TRUE(r.quitCalled) << c.script;
    }
}

TEST(ScriptPlayer, ExpectsCompareAsTheirOperatorSays) {
    SessionState base;
    base.scene = "game";
    base.money = 100;
    base.potTime = 10799.5;
    base.endingShown = true;
    base.platformMessages = {"start", "ShowVideo"};
    struct Case {
        const char* expect;
        bool met;
    };
    // Values just below, at and just above 100 tell each operator from its neighbour, such as <
    // from <=. The potTime cases fail if the half second is cut off. has matches a whole message,
    // so "Show" does not match "ShowVideo".
    const Case cases[] = {
        {"money == 100", true},
        {"money == 101", false},
        {"money != 100", false},
        {"money != 99", true},
        {"money < 100", false},
        {"money < 101", true},
        {"money <= 100", true},
        {"money <= 99", false},
        {"money > 100", false},
        {"money > 99", true},
        {"money >= 100", true},
        {"money >= 101", false},
        {"potTime > 10799", true},
        {"potTime < 10799.5", false},
        {"potTime <= 10799.5", true},
        {"scene == \"game\"", true},
        {"scene == \"title\"", false},
        {"scene != \"title\"", true},
        {"scene != \"game\"", false},
        {"endingShown == true", true},
        {"endingShown == false", false},
        {"endingShown != false", true},
        {"endingShown != true", false},
        {"platformMessages has \"ShowVideo\"", true},
        {"platformMessages has \"Show\"", false},
    };
    for (const Case& c : cases) {
        Recorder r;
        r.state_ = base;
        // gtest allows one stderr capture at a time, so each round must collect its own before the
        // next one starts.
        testing::internal::CaptureStderr();
        EXPECT_EQ(play(std::string("expect ") + c.expect + "\nback\n", r), c.met ? 0 : 1) << c.expect;
        // A met expect prints nothing; a failed one must print something.
        EXPECT_EQ(testing::internal::GetCapturedStderr().empty(), c.met) << c.expect;
        // A failed expect stops the script at once: the back after it never comes.
        EXPECT_EQ(r.log.size(), c.met ? 1u : 0u) << c.expect;
        EXPECT_TRUE(r.quitCalled) << c.expect;
    }
}

TEST(ScriptPlayer, AFailureSaysItsLineAndWhatWasFound) {
    SessionState state;
    state.scene = "title";
    state.money = 7;
    state.platformMessages = {"start"};
    const struct {
        const char* expect;
        const char* said;
    } cases[] = {
        {"expect money >= 8", "t:3: expect failed: money >= 8 (money is 7)\n"},
        {"expect scene == \"game\"", "t:3: expect failed: scene == \"game\" (scene is \"title\")\n"},
        {"expect ownerNew == true", "t:3: expect failed: ownerNew == true (ownerNew is false)\n"},
        {"expect platformMessages has \"x\"",
         "t:3: expect failed: platformMessages has \"x\" (platformMessages is [\"start\"])\n"},
    };
    for (const auto& c : cases) {
        Recorder r;
        r.state_ = state;
        testing::internal::CaptureStderr();
        EXPECT_EQ(play(std::string("wait 0.1\n\n") + c.expect + "\n", r), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    }
}

TEST(ScriptPlayer, ShotsAndDumpsThatFailStopWithStatusOne) {
    std::string dir =
        std::string(std::getenv("ODEN_TEST_TMP") ? std::getenv("ODEN_TEST_TMP") : "/tmp") + "/script-player";
    mkdir(dir.c_str(), 0755);
    Recorder r;
    // A value other than the default, so the file has to come from this target's state.
    r.state_.money = 42;
    EXPECT_EQ(play("dump " + dir + "/state.json\nback\n", r), 0);
    std::ifstream in(dir + "/state.json");
    std::stringstream written;
    written << in.rdbuf();
    // The whole file is compared, so the dump may add nothing to the JSON, not even a final
    // newline.
    EXPECT_EQ(written.str(), toJson(r.state_));

    // The subdirectory is never created, so the file cannot be opened. The first back is logged
    // and the one after the dump is not, which shows the script stopped there.
    Recorder noDir;
    testing::internal::CaptureStderr();
    EXPECT_EQ(play("back\ndump " + dir + "/missing/state.json\nback\n", noDir), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("t:2: dump: cannot write"), std::string::npos);
    EXPECT_EQ(noDir.log, (std::vector<std::string>{"0 back"}));

    Recorder badShot;
    badShot.shotFails = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(play("shot a.png\nback\n", badShot), 1);
    // The target supplies only the reason; the script name, line and command are put before it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "t:1: shot: cannot write a.png\n");
    EXPECT_EQ(badShot.log, (std::vector<std::string>{"0 shot a.png"}));
}

TEST(ScriptPlayer, AGameEndedElsewhereEndsTheScriptWithoutAQuit) {
    Recorder r;
    Script s = parseScript("wait 1\nback\n", "t");
    // Driven by hand instead of through play(), because the game has to end between two frames.
    ScriptPlayer player(s, r, "t");
    EXPECT_TRUE(player.next());
    r.endedOutside = true; // the window was closed
    // The wait has 59 frames left and back is still to come, yet the script finishes at once. It
    // counts as a success, and quit is not called on a game that has already ended.
    EXPECT_FALSE(player.next());
    EXPECT_TRUE(player.finished());
    EXPECT_FALSE(r.quitCalled);
    EXPECT_EQ(player.result(), 0);
}

} // namespace
} // namespace oden
