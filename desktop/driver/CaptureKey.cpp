/*
 * Listens for F12 and asks for a screen capture named after the moment the key was released, then
 * logs how it went.
 */
#include "CaptureKey.h"

#include "Util.h"

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Log.h"

#include <cstdio>
#include <ctime>

namespace oden {

std::string captureFileName(double epochSeconds) {
    std::time_t t = std::time_t(epochSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // The cast to time_t drops the fraction, which is recovered here: 1700000000.25 gives 250. A
    // time before the epoch can make it negative, and it then counts as 0.
    int ms = int((epochSeconds - double(t)) * 1000);
    if (ms < 0 || ms > 999) ms = 0;
    char name[64];
    std::snprintf(name, sizeof name, "capture-%s-%03d.png", stamp, ms);
    return name;
}

void installCaptureKey() {
    auto* listener = engine::EventListenerKeyboard::create();
    listener->onKeyReleased = [](engine::KeyCode key, engine::Event*) {
        if (key != engine::KeyCode::KEY_F12) return;
        kivro::Util::captureScreen(
            [](bool ok, const std::string& path) {
                if (ok)
                    engine::logTagged("Platform", "screen captured to %s", path.c_str());
                else
                    engine::logTagged("Platform", "screen capture to %s failed",
                                      path.empty() ? "?" : path.c_str());
            },
            captureFileName(engine::Clock::now().toSeconds()));
    };
    // A fixed priority ties the listener to no scene, so it keeps working when scenes are
    // replaced.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
}

} // namespace oden
