// The phone's platform side, played on the desktop: it answers the game's
// messages to "vostrel/KivroMainActivity" through the engine's bridge table,
// and sends codes back through the exported KexCallC entry, as the activity
// would.
//
//   "start", "ShowSplash", "TapTap"  logged
//   "ShowVideo"                      a five-second stand-in video over the
//                                    game, then code 1; back ends it early
//                                    with no reward
//   "Quit"                           the platform's own quit question (a
//                                    message box; yes without a window); yes
//                                    sends code 50
#pragma once

#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace oden {

class DesktopPlatform {
public:
    DesktopPlatform();
    ~DesktopPlatform();
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    // Every message the game sent, in order.
    const std::vector<std::string>& messages() const { return _messages; }
    // A stand-in video is playing.
    bool videoPlaying() const;
    // Codes sent back so far.
    const std::vector<int>& codesSent() const { return _codes; }

    static constexpr float VIDEO_SECONDS = 5.0f;

    // Sends a code through the exported entry, as the activity does.
    void sendCode(int code);

private:
    void onMessage(const std::string& message);
    void startVideo();
    void videoFinished(bool watched);

    std::vector<std::string> _messages;
    std::vector<int> _codes;
    engine::Node* _video = nullptr;
};

} // namespace oden
