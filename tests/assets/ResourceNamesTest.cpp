// The game's code and the resource manifest cannot drift apart: every picture,
// sound or font name written in the game's sources is one the manifest lists.
// Names built with printf patterns ("chara/ch1_%02d_%02d.png") must match at
// least one listed name; fragments ("_%02d.png") must end one.
#include "AssetManifest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Literal {
    std::string text;
    std::string where;
};

std::vector<Literal> resourceLiterals(const fs::path& dir) {
    std::vector<Literal> out;
    if (!fs::exists(dir)) return out;
    static const std::regex lit(R"re("((?:[^"\\\n]|\\.)*)")re");
    for (const auto& f : fs::recursive_directory_iterator(dir)) {
        auto ext = f.path().extension().string();
        if (!f.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(f.path());
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            for (auto it = std::sregex_iterator(line.begin(), line.end(), lit); it != std::sregex_iterator(); ++it) {
                std::string s = (*it)[1];
                static const std::regex res(R"(\.(png|ogg|otf)$)");
                if (std::regex_search(s, res))
                    out.push_back({s, f.path().lexically_relative(ODEN_SOURCE_DIR).string() + ":" +
                                          std::to_string(lineNo)});
            }
        }
    }
    return out;
}

// A printf-style name as a regular expression over resource names.
std::string patternOf(const std::string& s) {
    std::string re;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '%') {
            size_t j = i + 1;
            std::string width;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '0')) width += s[j++];
            if (j < s.size() && (s[j] == 'd' || s[j] == 'i' || s[j] == 'u')) {
                re += width.empty() ? "[0-9]+" : "[0-9]{" + std::to_string(std::stoi(width)) + "}";
                i = j;
                continue;
            }
            if (j < s.size() && s[j] == 's') {
                re += ".*";
                i = j;
                continue;
            }
        }
        if (std::string(".^$|()[]{}*+?\\").find(c) != std::string::npos) re += '\\';
        re += c;
    }
    return re;
}

// Files the game writes rather than loads.
const std::set<std::string> kWritten = {"screenshot.png"};

bool listed(const std::string& literal, const std::vector<std::string>& names) {
    if (kWritten.count(literal)) return true;
    // A bare extension is only glued onto a name built elsewhere.
    if (literal == ".png" || literal == ".ogg" || literal == ".otf") return true;
    bool fragment = literal[0] == '_' || literal[0] == '.' || literal[0] == '%';
    std::regex re((fragment ? ".*" : "") + patternOf(literal));
    for (const auto& n : names)
        if (std::regex_match(n, re)) return true;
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
    for (const auto& e : assets::readManifest()) names.push_back(e.name);
    ASSERT_FALSE(names.empty());
    int seen = 0;
    for (const char* dir : {"Classes", "jni"})
        for (const Literal& l : resourceLiterals(fs::path(ODEN_SOURCE_DIR) / dir)) {
            ++seen;
            EXPECT_TRUE(listed(l.text, names)) << l.where << ": \"" << l.text << "\" is not in tools/assets/manifest.txt";
        }
    if (seen == 0) GTEST_SKIP() << "no resource names in the game sources yet";
}

}  // namespace
