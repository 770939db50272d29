// oden-sim as a program: the same seed gives the same run byte for byte, with
// the app ended after every visit and kept in the background alike; the
// curves move the way the player model says they must; a player who takes the
// reward video plays on; a sweep reports its runs in the order given. Each
// run is a process of its own, as the game is process-wide.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Under the sanitizers a simulated day costs about ten times as much: the same
// checks over fewer days there, the full length in the normal build.
#if defined(__SANITIZE_ADDRESS__)
const bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const bool SANITIZED = true;
#else
const bool SANITIZED = false;
#endif
#else
const bool SANITIZED = false;
#endif
const int LONG_DAYS = SANITIZED ? 4 : 30;
const int MODEL_DAYS = SANITIZED ? 4 : 10;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SimRun : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("ODEN_TEST_TMP");
        fs::path root = base ? base : fs::temp_directory_path();
        fs::create_directories(root);
        std::string pattern = (root / "sim-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        _dir = buf.data();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    // Runs oden-sim with `args` in a directory of its own; stdout goes to out.txt there.
    fs::path run(const std::string& name, const std::string& args, int expectStatus = 0) {
        fs::path d = _dir / name;
        fs::create_directories(d);
        std::string cmd = std::string(ODEN_SIM_PROGRAM) + " --no-progress --data-dir " +
                          (d / "data").string() + " " + args + " > " + (d / "out.txt").string() + " 2> " +
                          (d / "err.txt").string();
        int rc = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(rc)) << cmd;
        EXPECT_EQ(WEXITSTATUS(rc), expectStatus) << cmd << "\n" << slurp(d / "err.txt");
        return d;
    }

    // A number of the run's JSON summary; -1 for null.
    static double number(const std::string& json, const std::string& key) {
        std::smatch m;
        std::regex re("\"" + key + "\": (null|-?[0-9.]+)");
        if (!std::regex_search(json, m, re)) {
            ADD_FAILURE() << key << " missing";
            return -2;
        }
        return m[1] == "null" ? -1 : std::stod(m[1]);
    }

    fs::path _dir;
};

// The rows of a CSV, cells split, the header left out.
std::vector<std::vector<std::string>> csvRows(const std::string& csv) {
    std::vector<std::vector<std::string>> out;
    std::stringstream rows(csv);
    std::string row;
    std::getline(rows, row);
    while (std::getline(rows, row)) {
        out.emplace_back();
        std::stringstream cells(row);
        for (std::string c; std::getline(cells, c, ',');)
            out.back().push_back(c);
    }
    return out;
}

TEST_F(SimRun, ThirtyDaysWithOneSeedTwiceAreIdentical) {
    // Seed 7 twice with the app ended after each visit (the default) and twice
    // kept in the background, and seed 8 once, all at once, each in a
    // directory of its own; relative outputs land there.
    struct Run {
        const char* name;
        const char* args;
    };
    const Run runs[] = {{"a", "--seed 7"},
                        {"b", "--seed 7"},
                        {"c", "--seed 8"},
                        {"d", "--seed 7 --restart no"},
                        {"e", "--seed 7 --restart no"}};
    const std::string days = std::to_string(LONG_DAYS);
    std::string cmd;
    for (const Run& r : runs) {
        fs::path d = _dir / r.name;
        fs::create_directories(d);
        cmd += "(cd " + d.string() + " && " + ODEN_SIM_PROGRAM + " --no-progress --data-dir data --days " +
               days + " " + r.args +
               " --csv visits.csv --json summary.json > out.txt 2> err.txt; echo $? > rc) & ";
    }
    ASSERT_EQ(std::system((cmd + "wait").c_str()), 0);
    for (const Run& r : runs)
        EXPECT_EQ(slurp(_dir / r.name / "rc"), "0\n") << r.name << ": " << slurp(_dir / r.name / "err.txt");
    for (auto [x, y] : {std::pair{"a", "b"}, std::pair{"d", "e"}})
        for (const char* f : {"out.txt", "visits.csv", "summary.json"}) {
            std::string one = slurp(_dir / x / f), two = slurp(_dir / y / f);
            EXPECT_FALSE(one.empty()) << x << "/" << f;
            EXPECT_EQ(one, two) << f << " differs between runs " << x << " and " << y << " of one seed";
        }
    for (const char* name : {"a", "d"}) {
        SCOPED_TRACE(name);
        // Four visits a day, and the game really was played: through the
        // stocking menu and the announcements, as a player goes.
        std::string csv = slurp(_dir / name / "visits.csv");
        EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + LONG_DAYS * 4);
        std::string json = slurp(_dir / name / "summary.json");
        EXPECT_EQ(number(json, "restarts"), name[0] == 'a' ? LONG_DAYS * 4 - 1 : 0);
        EXPECT_GT(number(json, "bills"), 10 * LONG_DAYS);
        EXPECT_GT(number(json, "textsCollected"), 50);
        EXPECT_GT(number(json, "purchases"), 3 * LONG_DAYS);
        EXPECT_GT(number(json, "unlocked"), 6);
        int notices = 0;
        for (const std::vector<std::string>& f : csvRows(csv))
            if (f.size() > 16) notices += std::stoi(f[16]);
        EXPECT_GT(notices, 30);
        EXPECT_EQ(number(json, "failure"), -1);
    }
    // Another seed plays another game, and so does the app kept running.
    EXPECT_NE(slurp(_dir / "c" / "visits.csv"), slurp(_dir / "a" / "visits.csv"));
    EXPECT_NE(slurp(_dir / "d" / "visits.csv"), slurp(_dir / "a" / "visits.csv"));
}

TEST_F(SimRun, APlayerWhoWatchesTheVideoPlaysOn) {
    // A reward paid in a visit's last seconds leaves balloons that are still
    // to rise, with ages below 0, in the record the visit ends with. This
    // player and seed meet one on the second day, in the app kept running.
    fs::path d =
        run("video", "--days 2 --seed 3 --visits 16 --visit-minutes 2 --video yes --restart no --json " +
                         (_dir / "video.json").string());
    std::string json = slurp(_dir / "video.json");
    EXPECT_GT(number(json, "videos"), 0);
    EXPECT_EQ(number(json, "failure"), -1) << slurp(d / "err.txt");
}

// Each model against a baseline of four visits a day, ten days.
struct ModelCase {
    const char* name;
    const char* args;
    std::function<void(const std::string& json, const std::string& csv, const std::string& base)> check;
};

TEST_F(SimRun, CurvesMoveTheWayTheModelSays) {
    const ModelCase cases[] = {
        {"more visits unlock sooner", "--visits 8",
         [](const std::string& j, const std::string&, const std::string& b) {
             EXPECT_GE(number(j, "firstUnlockDay"), 0);
             EXPECT_LT(number(j, "firstUnlockDay"), number(b, "firstUnlockDay"));
             EXPECT_GT(number(j, "earned"), number(b, "earned"));
         }},
        {"fewer visits unlock later", "--visits 2",
         [](const std::string& j, const std::string&, const std::string& b) {
             double d = number(j, "firstUnlockDay");
             EXPECT_TRUE(d < 0 || d > number(b, "firstUnlockDay")) << d;
             EXPECT_LT(number(j, "earned"), number(b, "earned"));
         }},
        {"never restocking earns nothing after the first pot", "--restock never",
         [](const std::string& j, const std::string& csv, const std::string&) {
             EXPECT_EQ(number(j, "purchases"), 0);
             EXPECT_EQ(number(j, "unlocked"), 6);
             // Day 0 pays the guests the free first pot brought; nothing after that.
             int later = 0;
             for (const std::vector<std::string>& f : csvRows(csv)) {
                 ASSERT_GT(f.size(), 5u);
                 if (std::stoi(f[0]) >= 1) {
                     ++later;
                     EXPECT_EQ(f[4], "0") << "earned on day " << f[0] << " visit " << f[1];
                 }
             }
             EXPECT_EQ(later, (MODEL_DAYS - 1) * 4);
             EXPECT_GT(number(j, "earned"), 0);
         }},
    };
    // The baseline and every model at once, each a process of its own.
    const std::string common = "--days " + std::to_string(MODEL_DAYS) + " --seed 3 ";
    std::vector<std::pair<std::string, std::string>> runs = {{"base", ""}};
    for (size_t k = 0; k < std::size(cases); ++k)
        runs.push_back({"model-" + std::to_string(k), cases[k].args});
    std::string cmd;
    for (const auto& [name, args] : runs) {
        fs::path d = _dir / name;
        fs::create_directories(d);
        cmd += "(cd " + d.string() + " && " + ODEN_SIM_PROGRAM + " --no-progress --quiet --data-dir data " +
               common + args + " --json s.json --csv v.csv 2> err.txt; echo $? > rc) & ";
    }
    ASSERT_EQ(std::system((cmd + "wait").c_str()), 0);
    for (const auto& run : runs)
        ASSERT_EQ(slurp(_dir / run.first / "rc"), "0\n")
            << run.first << ": " << slurp(_dir / run.first / "err.txt");
    std::string baseJson = slurp(_dir / "base" / "s.json");
    ASSERT_GT(number(baseJson, "firstUnlockDay"), 0);
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        fs::path d = _dir / ("model-" + std::to_string(k));
        cases[k].check(slurp(d / "s.json"), slurp(d / "v.csv"), baseJson);
    }
}

TEST_F(SimRun, SweepPrintsOneLinePerRunInOrder) {
    fs::path d = run("sweep", "--days 2 --sweep seed=3..5 --sweep visits=2,4 --jobs 3");
    std::string out = slurp(d / "out.txt");
    std::vector<std::string> labels;
    std::stringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("seed=", 0) == 0) labels.push_back(line.substr(0, line.find("  ")));
    const std::vector<std::string> want = {"seed=3 visits=2", "seed=3 visits=4", "seed=4 visits=2",
                                           "seed=4 visits=4", "seed=5 visits=2", "seed=5 visits=4"};
    ASSERT_EQ(labels.size(), want.size()) << out;
    for (size_t k = 0; k < want.size(); ++k)
        EXPECT_EQ(labels[k].substr(0, want[k].size()), want[k]);
    EXPECT_EQ(out.find("no result"), std::string::npos) << out;

    // A sweep line holds what the same run alone reports.
    fs::path one = run("one", "--days 2 --seed 4 --visits 4 --json " + (_dir / "one.json").string());
    std::string json = slurp(_dir / "one.json");
    std::string line = out.substr(out.find("seed=4 visits=4"));
    line = line.substr(0, line.find('\n'));
    char money[32];
    std::snprintf(money, sizeof money, " %.0f ", number(json, "money"));
    EXPECT_NE(line.find(money), std::string::npos) << line << " lacks" << money;
    (void)one;
}

TEST_F(SimRun, BadCommandLinesAreRefusedBeforeAnyFrame) {
    for (const char* args :
         {"--clock 1500000000", "--days 0", "--restock sometimes", "--visits 30 --visit-minutes 40",
          "--visit-times 8:00,8:02", "--sweep seed", "--frobnicate"}) {
        SCOPED_TRACE(args);
        fs::path d = run("bad", args, 2);
        EXPECT_NE(slurp(d / "err.txt").find("oden-sim: "), std::string::npos);
        EXPECT_FALSE(fs::exists(d / "data" / "store.sqlite"));
    }
}

} // namespace
