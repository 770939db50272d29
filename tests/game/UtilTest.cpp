/*
 * Checks the Util helpers against the engine objects they set up: buttons made from pictures, the
 * resource search paths, the design resolution and the blank border around it. Tests that need
 * pictures of known size write them into a temporary resource tree, point FileUtils at it and let
 * Util set the search paths, and TearDown puts the old root back. The others change the GLView
 * directly and read the results and log lines.
 */
#include "GameFixture.h"

#include "Util.h"

#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Scale9Sprite.h"
#include "engine/TextureCache.h"

#include <filesystem>

using namespace engine;
using kivro::Util;

namespace {

// Writes a picture of one uniform colour, four bytes a pixel. A failed ASSERT here ends this
// helper but not the test that called it.
void writePicture(const std::string& path, int w, int h) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 200);
    Image image;
    ASSERT_TRUE(image.initWithRawData(rgba.data(), w, h));
    ASSERT_TRUE(image.saveToFile(path));
}

} // namespace

class UtilTest : public GameFixture {
protected:
    // A resource tree of the test's own, with the game's search paths on it.
    void useOwnResources() {
        _root = tempDir() + "/res";
        // One picture goes under hdpi and one under sdpi, so a test can tell which of the two
        // directories is searched.
        writePicture(_root + "/drawable/hdpi/test/wide.png", 200, 80);
        writePicture(_root + "/drawable/sdpi/test/small.png", 20, 20);
        _oldRoot = FileUtils::getInstance()->getResourceRoot();
        FileUtils::getInstance()->setResourceRoot(_root);
        // Names looked up under the old root may be remembered, so they are forgotten before the
        // new one is used.
        FileUtils::getInstance()->purgeCachedEntries();
        Util::setResourcePaths();
    }
    void TearDown() override {
        // An empty _root means the test never changed the resources, and nothing has to be put
        // back.
        if (!_root.empty()) {
            // Textures loaded from the temporary tree must not be served to a later test under the
            // same name.
            TextureCache::getInstance()->removeAllTextures();
            FileUtils::getInstance()->setResourceRoot(_oldRoot);
            FileUtils::getInstance()->purgeCachedEntries();
        }
        GameFixture::TearDown();
    }
    std::string _root, _oldRoot;
};

TEST_F(UtilTest, ButtonOfAPictureHasItsSizeAndZooms) {
    useOwnResources();
    ControlButton* button = Util::createButton("test/wide.png");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getPreferredSize(), Size(200, 80));
    EXPECT_TRUE(button->getZoomOnTouchDown());
    EXPECT_EQ(button->getParent(), nullptr);
    EXPECT_EQ(button->getTitle(), nullptr);
    Scale9Sprite* background = button->getBackgroundSprite();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getSpriteRect(), Rect(0, 0, 200, 80));
    // The cap insets span the whole picture, the same rectangle as the sprite's.
    EXPECT_EQ(background->getCapInsets(), Rect(0, 0, 200, 80));
}

TEST_F(UtilTest, ButtonOfAMissingPictureIsNullAndMakesNoSprite) {
    // An unchanged pool size shows that no autoreleased object was made on the way to the null
    // result.
    size_t pooled = AutoreleasePool::getInstance()->size();
    EXPECT_EQ(Util::createButton("system/no_such_button.png"), nullptr);
    EXPECT_EQ(Util::createButton(nullptr), nullptr);
    EXPECT_EQ(AutoreleasePool::getInstance()->size(), pooled);
}

TEST_F(UtilTest, ResourcePathsAreReplacedNotAppended) {
    // Called twice, since appending would show as doubled entries.
    Util::setResourcePaths();
    Util::setResourcePaths();
    const std::vector<std::string> want{"drawable", "custom-fonts", "sound", "txt"};
    EXPECT_EQ(FileUtils::getInstance()->getSearchPaths(), want);
    EXPECT_EQ(FileUtils::getInstance()->getSearchResolutionsOrder(), std::vector<std::string>{"hdpi"});
    EXPECT_TRUE(logged("Screen resolution is hdpi / Android"));
}

TEST_F(UtilTest, OnlyTheHdpiDirectoryIsSearched) {
    useOwnResources();
    EXPECT_NE(FileUtils::getInstance()->fullPathForFilename("test/wide.png"), "");
    EXPECT_EQ(FileUtils::getInstance()->fullPathForFilename("test/small.png"), "");
}

TEST_F(UtilTest, ResolutionClassAndDesignSize) {
    GLView* view = Director::getInstance()->getOpenGLView();
    view->setFrameSize(768, 1024);
    _lines.clear();
    EXPECT_EQ(Util::getCurrentResolution(), 0);
    EXPECT_TRUE(logged("Original visible size w=768.000000 h=1024.000000"));

    // Starts from a wrong size and policy, so the check cannot pass on values left from before.
    view->setDesignResolutionSize(100, 100, ResolutionPolicy::EXACT_FIT);
    Util::setDesignResolutionSize();
    EXPECT_EQ(view->getDesignResolutionSize(), Size(640, 1136));
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
}

TEST_F(UtilTest, BlankSizeOfTheLetterbox) {
    struct Case {
        float w, h;
        float blankW, blankH;
    };
    // The blank is for one side, in frame pixels. For 768x1024 the scale is the smaller of 768/640
    // and 1024/1136, about 0.9014; the picture is 576.9 wide, and half of the remaining 191.1 is
    // 95.549. For 1080x1920 the width decides: 1136 * 1.6875 = 1917, which leaves 1.5 above and
    // below.
    const Case cases[] = {
        {640, 1136, 0, 0},
        {768, 1024, 95.549f, 0},
        {1080, 1920, 0, 1.5f},
        {1280, 2272, 0, 0},
    };
    GLView* view = Director::getInstance()->getOpenGLView();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        view->setFrameSize(c.w, c.h);
        Util::setDesignResolutionSize();
        // Cleared for each case, or the line logged by the case before would satisfy the check.
        _lines.clear();
        Size blank = Util::getBlankSize();
        EXPECT_NEAR(blank.width, c.blankW, 0.01f);
        EXPECT_NEAR(blank.height, c.blankH, 0.01f);
        EXPECT_TRUE(logged("Util::getBlankSize w="));
    }
}

TEST_F(UtilTest, AdBannerHeight) {
    EXPECT_EQ(Util::getAdBannerHeight(), 130.0f);
}
