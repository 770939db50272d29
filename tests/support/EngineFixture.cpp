/*
 * Gives each test a director with one running scene, a clock that moves only by hand and a log
 * kept in memory. step advances the clock before the director, so a frame already sees its own
 * time. TearDown gives the process-wide sink and clock back and removes the directory that tempDir
 * may have made.
 */
#include "EngineFixture.h"

#include <cstdlib>
#include <filesystem>

using namespace engine;

void EngineFixture::SetUp() {
    Director::reset();
    Clock::setFixed(1.7e9);
    _lines.clear();
    setLogSink([this](const std::string&, const std::string& line) { _lines.push_back(line); }, true);
    auto* d = Director::getInstance();
    d->setOpenGLView(GLView::create("test"));
    d->getOpenGLView()->setDesignResolutionSize(640, 1136, ResolutionPolicy::SHOW_ALL);
    _scene = Scene::create();
    d->runWithScene(_scene);
}

void EngineFixture::TearDown() {
    Director::reset();
    // The sink holds this fixture's pointer, so it must go before the fixture does; clearing it
    // after the reset still catches lines logged during it.
    setLogSink(nullptr);
    Clock::useSystem();
    Clock::setOffset(0);
    if (!_tmp.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(_tmp, ec);
    }
}

void EngineFixture::step(float dt, int frames) {
    for (int i = 0; i < frames; ++i) {
        Clock::advance(dt);
        Director::getInstance()->step(dt);
    }
}

bool EngineFixture::logged(const std::string& fragment) const {
    for (auto& l : _lines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

std::string EngineFixture::tempDir() {
    if (_tmp.empty()) {
        const char* base = std::getenv("ODEN_TEST_TMP");
        std::filesystem::path root = base ? base : std::filesystem::temp_directory_path().string();
        std::filesystem::create_directories(root);
        std::string pattern = (root / "t-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        // mkdtemp writes the final name into the buffer; if it fails, _tmp stays empty and is
        // returned so.
        if (mkdtemp(buf.data())) _tmp = buf.data();
    }
    return _tmp;
}
