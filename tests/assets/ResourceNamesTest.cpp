// The game's code and the resource manifest cannot drift apart: every picture,
// sound or font name written in the game's sources is one the manifest lists.
// Names built with printf patterns ("chara/ch1_%02d_%02d.png") must match at
// least one listed name; fragments ("_%02d.png") must end one.
#include "AssetManifest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One string found in the sources, with the place it came from as path and line number, so that a
// failure can point at it.
struct Literal {
    std::string text;
    std::string where;
};

// The size test comes first, because the subtraction would wrap around for a string shorter than
// the tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// String literals of one line (escapes kept as written; char literals skipped).
std::vector<std::string> literalsOf(const std::string& line) {
    std::vector<std::string> out;
    for (size_t i = 0; i < line.size(); ++i) {
        // Only a comment outside a string gets here, since the inner loop below consumes whole
        // strings, slashes included.
        if (line[i] == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
        if (line[i] == '\'') {
            // Moves to the closing quote, two on for 'a' and three on for an escape such as '\n';
            // the loop's own step then passes it. This way a quoted '"' does not open a string.
            i += (i + 1 < line.size() && line[i + 1] == '\\') ? 3 : 2;
            continue;
        }
        if (line[i] != '"') continue;
        std::string s;
        for (++i; i < line.size() && line[i] != '"'; ++i) {
            // The backslash and the character after it are taken together, so an escaped quote
            // does not end the literal.
            if (line[i] == '\\' && i + 1 < line.size()) s += line[i++];
            s += line[i];
        }
        out.push_back(s);
    }
    return out;
}

std::vector<Literal> resourceLiterals(const fs::path& dir) {
    std::vector<Literal> out;
    // The directory iterator would throw on a missing directory; an empty result lets the caller
    // go on.
    if (!fs::exists(dir)) return out;
    for (const auto& f : fs::recursive_directory_iterator(dir)) {
        auto ext = f.path().extension().string();
        if (!f.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(f.path());
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            for (const std::string& s : literalsOf(line))
                if (endsWith(s, ".png") || endsWith(s, ".ogg") || endsWith(s, ".otf"))
                    out.push_back({s, f.path().lexically_relative(ODEN_SOURCE_DIR).string() + ":" +
                                          std::to_string(lineNo)});
        }
    }
    return out;
}

// Does a printf-style pattern (%d, %0Nd, %s, plain characters) match all of name from n on?
bool matches(const std::string& pat, size_t p, const std::string& name, size_t n) {
    // Pattern and name must end together, so a name with anything left over does not match.
    if (p == pat.size()) return n == name.size();
    if (pat[p] == '%' && p + 1 < pat.size()) {
        size_t q = p + 1;
        int width = 0;
        while (q < pat.size() && std::isdigit(static_cast<unsigned char>(pat[q])))
            width = width * 10 + (pat[q++] - '0');
        if (q < pat.size() && (pat[q] == 'd' || pat[q] == 'i' || pat[q] == 'u')) {
            size_t digits = 0;
            while (n + digits < name.size() && std::isdigit(static_cast<unsigned char>(name[n + digits])))
                ++digits;
            // Tries each possible length of the number and backtracks. "%d1.png" against "121.png"
            // fails with one digit taken, then fits with two. A given width must be met exactly,
            // so "%02d" takes two digits and no more.
            for (size_t k = 1; k <= digits; ++k)
                if ((width == 0 || k == static_cast<size_t>(width)) && matches(pat, q + 1, name, n + k))
                    return true;
            return false;
        }
        if (q < pat.size() && pat[q] == 's') {
            // Starts at n itself, so %s may also stand for nothing.
            for (size_t k = n; k <= name.size(); ++k)
                if (matches(pat, q + 1, name, k)) return true;
            return false;
        }
    }
    // Plain characters must be equal. A percent sign with any other conversion also ends up here
    // and is compared as it stands.
    return n < name.size() && pat[p] == name[n] && matches(pat, p + 1, name, n + 1);
}

// Files the game writes rather than loads.
const std::set<std::string> kWritten = {"screenshot.png"};

bool listed(const std::string& literal, const std::vector<std::string>& names) {
    if (kWritten.count(literal)) return true;
    // A bare extension is only glued onto a name built elsewhere.
    if (literal == ".png" || literal == ".ogg" || literal == ".otf") return true;
    // A fragment may begin anywhere in a name but must run to its end: "_%02d.png" fails at the
    // first underscore of "chara/ch1_01_01.png" and fits at the second. Other literals must match
    // from the first character.
    bool fragment = literal[0] == '_' || literal[0] == '.' || literal[0] == '%';
    for (const auto& n : names) {
        if (!fragment && matches(literal, 0, n, 0)) return true;
        for (size_t start = 0; fragment && start < n.size(); ++start)
            if (matches(literal, 0, n, start)) return true;
    }
    return false;
}

TEST(ResourceNames, PatternsExpandLikePrintf) {
    std::vector<std::string> names = {"chara/ch1_01_01.png", "oden/od1_18_02.png", "SE_Talk.ogg"};
    EXPECT_TRUE(listed("chara/ch1_%02d_%02d.png", names));
    EXPECT_TRUE(listed("_%02d.png", names));
    EXPECT_TRUE(listed("SE_Talk.ogg", names));
    EXPECT_FALSE(listed("chara/ch1_%03d_%02d.png", names));
    EXPECT_FALSE(listed("SE_Talk2.ogg", names));
    EXPECT_FALSE(listed("oden/od1_18_03.png", names));
}

TEST(ResourceNames, EveryNameInTheGameCodeIsInTheManifest) {
    std::vector<std::string> names;
    for (const auto& e : assets::readManifest())
        names.push_back(e.name);
    // With no names to compare against, every literal would be reported as missing, so stop at the
    // real cause.
    ASSERT_FALSE(names.empty());
    int seen = 0;
    for (const char* dir : {"Classes", "jni"})
        for (const Literal& l : resourceLiterals(fs::path(ODEN_SOURCE_DIR) / dir)) {
            ++seen;
            EXPECT_TRUE(listed(l.text, names))
                << l.where << ": \"" << l.text << "\" is not in tools/assets/manifest.txt";
        }
    if (seen == 0) GTEST_SKIP() << "no resource names in the game sources yet";
}

} // namespace
