/*
 * Keeps the window's place as one line of five numbers, replacing the file in one step on saving
 * and checking each value on loading.
 */
#include "WindowPlace.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace oden {

namespace {
std::string placeFile() {
    return engine::FileUtils::getInstance()->getWritablePath() + "window.txt";
}
} // namespace

WindowPlace loadWindowPlace() {
    WindowPlace p;
    std::ifstream in(placeFile());
    if (!in) return p;
    int full = 0;
    // Negative positions are allowed, as a monitor may lie left of or above the main one: "-1920
    // 40 640 1136 0" passes, while a width of 10 is refused.
    if (!(in >> p.x >> p.y >> p.width >> p.height >> full) || p.width < 16 || p.height < 16 ||
        p.width > 16384 || p.height > 16384 || p.x < -100000 || p.x > 100000 || p.y < -100000 ||
        p.y > 100000) {
        engine::logTagged("Platform", "ignoring a damaged window place in %s", placeFile().c_str());
        // A fresh value, since p may already hold some of the bad numbers; valid stays false.
        return WindowPlace();
    }
    p.fullscreen = full != 0;
    p.valid = true;
    return p;
}

void saveWindowPlace(const WindowPlace& p) {
    std::string path = placeFile();
    // Written aside first, so a failed write leaves the previous file as it was.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << p.x << ' ' << p.y << ' ' << p.width << ' ' << p.height << ' ' << (p.fullscreen ? 1 : 0)
            << '\n';
        // Also catches a file that could not be opened. The enclosing block closes the stream
        // before the rename.
        if (!out.flush()) {
            engine::logTagged("Platform", "cannot keep the window place in %s", path.c_str());
            return;
        }
    }
    std::rename(tmp.c_str(), path.c_str());
}

} // namespace oden
