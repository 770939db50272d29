/*
 * Tests screen capture from request to written file, using a software renderer and a scene that is
 * red above and blue below. A request is queued and carried out when the next frame is drawn, so a
 * test calls captureScreen, then step(), then looks at what the callback stored. Each request is
 * expected to be answered exactly once, with failure if it is replaced or lost. The renderer and
 * the writable directory are shared global state, which the fixture sets and puts back.
 */
#include "EngineFixture.h"

#include "Util.h"

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"

#include <filesystem>
#include <fstream>

using namespace engine;
using kivro::Util;

namespace {

struct Outcome {
    // Counted rather than flagged, so that a callback run twice is noticed as well as one that
    // never runs.
    int calls = 0;
    bool ok = false;
    std::string path;
};

// The callback refers to the Outcome without owning it, so the Outcome must stay alive until its
// request is answered.
Util::CaptureCallback into(Outcome& o) {
    return [&o](bool ok, const std::string& path) {
        ++o.calls;
        o.ok = ok;
        o.path = path;
    };
}

class CaptureTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto* d = Director::getInstance();
        d->getOpenGLView()->setFrameSize(720, 1280);
        _renderer = createSoftwareRenderer(720, 1280);
        ASSERT_TRUE(_renderer);
        d->setRenderer(_renderer.get());
        _oldWritable = FileUtils::getInstance()->getWritablePath();
        FileUtils::getInstance()->setWritablePath(tempDir() + "/data");
        // Red over the upper half of the design, blue under it.
        auto* top = LayerColor::create(Color4B(255, 0, 0, 255), 640, 568);
        // The y axis points up here, so the layer at 568 covers the upper half of the 1136-high
        // design.
        top->setPosition(Vec2(0, 568));
        scene()->addChild(top);
        scene()->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 640, 568));
    }
    void TearDown() override {
        // The director holds a bare pointer to the renderer, so it is detached first. The renderer
        // itself goes last, after the base class has torn down the scene.
        Director::getInstance()->setRenderer(nullptr);
        FileUtils::getInstance()->setWritablePath(_oldWritable);
        EngineFixture::TearDown();
        _renderer.reset();
    }
    std::unique_ptr<Renderer> _renderer;
    std::string _oldWritable;
};

// The colour type byte of a PNG's header: 2 is RGB, 6 RGBA.
int pngColourType(const std::string& path) {
    // The colour type sits at offset 25: 8 signature bytes, 4 for the length, 4 for the chunk
    // type, 4 each for width and height, and 1 for the bit depth. A missing or shorter file gives
    // -1.
    std::ifstream in(path, std::ios::binary);
    char header[26] = {};
    in.read(header, sizeof header);
    return in ? header[25] : -1;
}

} // namespace

TEST_F(CaptureTest, BareNameLandsInTheWritableDirectoryTopRowFirstWithoutAlpha) {
    Outcome o;
    Util::captureScreen(into(o), "screenshot.png");
    EXPECT_EQ(o.calls, 0); // carried out while the frame is drawn
    step();
    ASSERT_EQ(o.calls, 1);
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.path, FileUtils::getInstance()->getWritablePath() + "screenshot.png");
    EXPECT_EQ(pngColourType(o.path), 2);
    Image img;
    ASSERT_TRUE(img.initWithImageFile(o.path));
    ASSERT_EQ(img.getWidth(), 720);
    ASSERT_EQ(img.getHeight(), 1280);
    // Rows count from the top, at four bytes per pixel even though the file has no alpha: (360,
    // 20) is at (20 × 720 + 360) × 4 = 59040.
    auto at = [&](int x, int y) { return &img.getData()[(size_t(y) * 720 + size_t(x)) * 4]; };
    EXPECT_GT(at(360, 20)[0], 200); // red at the top of the screen
    EXPECT_LT(at(360, 20)[2], 50);
    EXPECT_GT(at(360, 1260)[2], 200); // blue at its bottom
    EXPECT_LT(at(360, 1260)[0], 50);
    step();
    EXPECT_EQ(o.calls, 1); // one request, one capture
}

// An absolute name is used as given, any other is placed under the writable directory. A relative
// name with a directory part logs the assertion but still goes ahead, so sub/shot.png succeeds.
// The full path is reported on failure too, and no file is left there.
TEST_F(CaptureTest, NamesAndFailuresAreReportedToTheCallback) {
    std::string absolute = tempDir() + "/elsewhere.png";
    std::filesystem::create_directories(FileUtils::getInstance()->getWritablePath() + "sub");
    struct Case {
        std::string name;
        bool ok;
        std::string path; // "" : the writable directory + the name
        bool asserted;
    } cases[] = {
        {absolute, true, absolute, false}, {"shot.jpg", true, "", false},
        {"sub/shot.png", true, "", true},  {"nowhere/shot.png", false, "", true}, // no such directory
        {"shot.bmp", false, "", false},                                           // no encoder for it
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        _lines.clear();
        Outcome o;
        Util::captureScreen(into(o), c.name);
        step();
        ASSERT_EQ(o.calls, 1);
        EXPECT_EQ(o.ok, c.ok);
        EXPECT_EQ(o.path, c.path.empty() ? FileUtils::getInstance()->getWritablePath() + c.name : c.path);
        EXPECT_EQ(logged("Assert failed: The existence of a relative path is not guaranteed!"), c.asserted);
        EXPECT_EQ(std::filesystem::exists(o.path), c.ok);
    }
}

// Just one request can be pending. The second call answers the first at once, with failure and an
// empty path, before any frame is drawn.
TEST_F(CaptureTest, ASecondRequestInAFrameReplacesTheFirst) {
    Outcome first, second;
    Util::captureScreen(into(first), "a.png");
    Util::captureScreen(into(second), "b.png");
    EXPECT_EQ(first.calls, 1);
    EXPECT_FALSE(first.ok);
    EXPECT_EQ(first.path, "");
    step();
    EXPECT_EQ(first.calls, 1);
    ASSERT_EQ(second.calls, 1);
    EXPECT_TRUE(second.ok);
    EXPECT_FALSE(std::filesystem::exists(FileUtils::getInstance()->getWritablePath() + "a.png"));
    EXPECT_TRUE(std::filesystem::exists(second.path));
}

// Without its queued command the first request could stay pending for ever and block later ones.
// The next request has to report it as failed and then be captured by the new renderer.
TEST_F(CaptureTest, ARendererSwappedOutBeforeItsFrameDoesNotSwallowTheNextRequest) {
    Outcome dropped, next;
    Util::captureScreen(into(dropped), "a.png");
    Director::getInstance()->setRenderer(nullptr); // the queued command goes with it
    auto fresh = createSoftwareRenderer(720, 1280);
    Director::getInstance()->setRenderer(fresh.get());
    Util::captureScreen(into(next), "b.png");
    EXPECT_EQ(dropped.calls, 1);
    EXPECT_FALSE(dropped.ok);
    step();
    EXPECT_EQ(next.calls, 1);
    EXPECT_TRUE(next.ok);
    // The fresh renderer is destroyed when this test body ends, before TearDown, so the director
    // must not be left pointing at it.
    Director::getInstance()->setRenderer(_renderer.get());
}
