// oden-sim as a program: the same seed gives the same run byte for byte, the
// curves move the way the player model says they must, and a sweep reports
// its runs in the order given. Each run is a process of its own, as the game
// is process-wide.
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

TEST_F(SimRun, ThirtyDaysWithOneSeedTwiceAreIdentical) {
    // Two runs of seed 7 and one of seed 8 at once, each in a directory of its
    // own; relative outputs land there.
    std::string cmd;
    for (const char* name : {"a", "b", "c"}) {
        fs::path d = _dir / name;
        fs::create_directories(d);
        cmd += "(cd " + d.string() + " && " + ODEN_SIM_PROGRAM +
               " --no-progress --data-dir data --days 30 --seed " + (name[0] == 'c' ? "8" : "7") +
               " --csv visits.csv --json summary.json > out.txt 2> err.txt; echo $? > rc) & ";
    }
    ASSERT_EQ(std::system((cmd + "wait").c_str()), 0);
    for (const char* name : {"a", "b", "c"})
        EXPECT_EQ(slurp(_dir / name / "rc"), "0\n") << slurp(_dir / name / "err.txt");
    fs::path a = _dir / "a", b = _dir / "b";
    for (const char* f : {"out.txt", "visits.csv", "summary.json"}) {
        std::string x = slurp(a / f), y = slurp(b / f);
        EXPECT_FALSE(x.empty()) << f;
        EXPECT_EQ(x, y) << f << " differs between two runs of one seed";
    }
    // 30 days of four visits, and the game really was played.
    std::string csv = slurp(a / "visits.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 30 * 4);
    std::string json = slurp(a / "summary.json");
    EXPECT_GT(number(json, "bills"), 100);
    EXPECT_GT(number(json, "textsCollected"), 50);
    // Through the stocking menu and the announcements, as a player goes.
    EXPECT_GT(number(json, "purchases"), 30);
    EXPECT_GT(number(json, "unlocked"), 6);
    int notices = 0;
    std::stringstream rows(csv);
    std::string row;
    std::getline(rows, row);
    while (std::getline(rows, row)) {
        std::vector<std::string> f;
        std::stringstream cells(row);
        for (std::string c; std::getline(cells, c, ',');)
            f.push_back(c);
        if (f.size() > 16) notices += std::stoi(f[16]);
    }
    EXPECT_GT(notices, 30);
    EXPECT_EQ(number(json, "failure"), -1);
    // Another seed plays another game.
    EXPECT_NE(slurp(_dir / "c" / "visits.csv"), csv);
}

// Each model against a baseline of four visits a day, ten days.
struct ModelCase {
    const char* name;
    const char* args;
    std::function<void(const std::string& json, const std::string& csv, const std::string& base)> check;
};

TEST_F(SimRun, CurvesMoveTheWayTheModelSays) {
    const std::string common = "--days 10 --seed 3 ";
    run("base", common + "--json " + (_dir / "base.json").string());
    std::string baseJson = slurp(_dir / "base.json");
    ASSERT_FALSE(baseJson.empty());
    ASSERT_GT(number(baseJson, "firstUnlockDay"), 0);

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
             std::stringstream in(csv);
             std::string line;
             std::getline(in, line);
             int later = 0;
             while (std::getline(in, line)) {
                 std::vector<std::string> f;
                 std::stringstream cells(line);
                 for (std::string c; std::getline(cells, c, ',');)
                     f.push_back(c);
                 ASSERT_GT(f.size(), 5u);
                 if (std::stoi(f[0]) >= 1) {
                     ++later;
                     EXPECT_EQ(f[4], "0") << "earned on day " << f[0] << " visit " << f[1];
                 }
             }
             EXPECT_EQ(later, 9 * 4);
             EXPECT_GT(number(j, "earned"), 0);
         }},
    };
    int k = 0;
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = "model-" + std::to_string(k++);
        fs::path d = _dir / name;
        run(name,
            common + c.args + " --json " + (d / "s.json").string() + " --csv " + (d / "v.csv").string());
        c.check(slurp(d / "s.json"), slurp(d / "v.csv"), baseJson);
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
