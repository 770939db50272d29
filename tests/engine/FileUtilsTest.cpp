/*
 * Checks how file names are turned into full paths, using a small resource tree written to a
 * temporary directory for each test. The file utility is a singleton that holds the root, the
 * search paths and the resolution list, so it is configured after the tree exists and destroyed at
 * the end, lest these settings reach the next test.
 */
#include "EngineFixture.h"

#include "engine/FileUtils.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

class FileUtilsTest : public EngineFixture {
protected:
    // The base set-up comes first, before its temporary directory is used. `root` ends in a slash
    // because relative names are appended to it directly.
    void SetUp() override {
        EngineFixture::SetUp();
        root = tempDir() + "/res/";
        for (const char* f : {"drawable/hdpi/bg/a.png", "drawable/bg/a.png", "drawable/bg/b.png",
                              "sound/hdpi/bg/b.png", "drawable/sdpi/only-sdpi.png", "sound/c.ogg",
                              "drawable/hdpi/c.ogg", "txt/help.txt", "loose.txt"}) {
            fs::create_directories(fs::path(root + f).parent_path());
            // Each file holds its own relative path, so its contents tell which file was found.
            // The temporary stream closes at the end of the statement, so the text is on disk
            // before any lookup.
            std::ofstream(root + f) << f;
        }
        fu = FileUtils::getInstance();
        fu->setResourceRoot(root);
        // No "custom-fonts" directory is created, so lookups also have to pass over a search path
        // that does not exist.
        fu->setSearchPaths({"drawable", "custom-fonts", "sound", "txt"});
        fu->setSearchResolutionsOrder({"hdpi"});
    }
    void TearDown() override {
        FileUtils::destroyInstance();
        EngineFixture::TearDown();
    }
    std::string root;
    FileUtils* fu = nullptr;
};

} // namespace

// Within a search path the resolution directory is tried before the path itself, and only then
// comes the next path. The root is a last resort, which is how "loose.txt" is found.
TEST_F(FileUtilsTest, LookupOrderPrefersResolutionWithinEachSearchPath) {
    struct Case {
        const char* name;
        const char* expected; // relative to the root; "" = not found
    } cases[] = {
        {"bg/a.png", "drawable/hdpi/bg/a.png"},
        // an earlier search path wins over a resolution directory of a later one
        {"bg/b.png", "drawable/bg/b.png"},
        {"c.ogg", "drawable/hdpi/c.ogg"},
        {"help.txt", "txt/help.txt"},
        // "sdpi" is not in the resolution list
        {"only-sdpi.png", ""},
        {"loose.txt", "loose.txt"},
        {"missing.png", ""},
        {"", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string want = *c.expected ? root + c.expected : "";
        EXPECT_EQ(fu->fullPathForFilename(c.name), want);
        EXPECT_EQ(fu->isFileExist(c.name), *c.expected != 0);
    }
    // A directory is not a file.
    EXPECT_FALSE(fu->isFileExist("bg"));
}

TEST_F(FileUtilsTest, SettingPathsReplacesAndLookupsFollow) {
    fu->setSearchPaths({"sound", "drawable"});
    // Repeated on purpose: the list must still have two entries, not four.
    fu->setSearchPaths({"sound", "drawable"});
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{"sound", "drawable"}));
    EXPECT_EQ(fu->fullPathForFilename("bg/b.png"), root + "sound/hdpi/bg/b.png");

    fu->setSearchResolutionsOrder({"sdpi"});
    EXPECT_EQ(fu->getSearchResolutionsOrder(), std::vector<std::string>{"sdpi"});
    EXPECT_EQ(fu->fullPathForFilename("only-sdpi.png"), root + "drawable/sdpi/only-sdpi.png");

    // True puts the path in front. "txt" is no longer in the list, so this absolute entry is the
    // one that finds "help.txt".
    fu->addSearchPath(root + "txt", true);
    EXPECT_EQ(fu->getSearchPaths().front(), root + "txt");
    EXPECT_EQ(fu->fullPathForFilename("help.txt"), root + "txt/help.txt");

    // A file created after a failed lookup is found.
    EXPECT_EQ(fu->fullPathForFilename("late.png"), "");
    std::ofstream(root + "drawable/late.png") << "x";
    EXPECT_EQ(fu->fullPathForFilename("late.png"), root + "drawable/late.png");
}

TEST_F(FileUtilsTest, AbsoluteNamesAndContents) {
    std::string abs = root + "txt/help.txt";
    EXPECT_TRUE(fu->isAbsolutePath(abs));
    EXPECT_FALSE(fu->isAbsolutePath("txt/help.txt"));
    EXPECT_EQ(fu->fullPathForFilename(abs), abs);
    EXPECT_EQ(fu->fullPathForFilename(root + "txt/none.txt"), "");
    EXPECT_EQ(fu->getStringFromFile("help.txt"), "txt/help.txt");
    // The file contains "txt/help.txt", which is 12 bytes.
    EXPECT_EQ(fu->getDataFromFile(abs).size(), 12u);
    EXPECT_TRUE(fu->getDataFromFile("missing.png").empty());
}

TEST_F(FileUtilsTest, ResourceRootFromEnvironment) {
    // The root is taken from the environment when the instance is created, so the one from SetUp()
    // must go first. `fu` dangles from here on; use `fresh`.
    FileUtils::destroyInstance();
    const char* was = std::getenv("ODEN_RESOURCES");
    // Copied, since setenv() may invalidate the pointer that getenv() returned.
    std::string saved = was ? was : "";
    setenv("ODEN_RESOURCES", root.c_str(), 1);
    auto* fresh = FileUtils::getInstance();
    if (was)
        setenv("ODEN_RESOURCES", saved.c_str(), 1);
    else
        unsetenv("ODEN_RESOURCES");
    EXPECT_EQ(fresh->getResourceRoot(), root);
    fresh->setSearchPaths({"txt"});
    EXPECT_EQ(fresh->fullPathForFilename("help.txt"), root + "txt/help.txt");
}

TEST_F(FileUtilsTest, WritablePathIsCreatedOnDemand) {
    std::string data = tempDir() + "/xdg";
    const char* was = std::getenv("XDG_DATA_HOME");
    std::string saved = was ? was : "";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // `fu` existed before the variable was set, so the variable must be read during this call.
    std::string dir = fu->getWritablePath();
    if (was)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(dir, data + "/oden-stall/");
    EXPECT_TRUE(fs::is_directory(dir));

    // Given without a final slash, the path comes back with one, and both missing levels are
    // created.
    fu->setWritablePath(tempDir() + "/elsewhere/deeper");
    EXPECT_EQ(fu->getWritablePath(), tempDir() + "/elsewhere/deeper/");
    EXPECT_TRUE(fs::is_directory(tempDir() + "/elsewhere/deeper"));
}
