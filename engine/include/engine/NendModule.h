// The nend ad network's module as the engine offers it: one banner view (top
// or bottom), an icon loader with its icon views, and an interstitial. The
// network's own library is not on this platform; the default module records
// every call, in order, so the ad adaptors can be checked, and shows nothing.
//
//   engine::NendModule::getInstance()->createBannerView(true, apiKey, spotId);
//   auto calls = engine::NendRecorder::getInstance()->calls();   // {"createBannerView top key spot"}
#pragma once

#include "engine/Types.h"

#include <string>
#include <vector>

namespace engine {

class NendModule {
public:
    virtual ~NendModule() = default;

    // top: the banner along the top edge; otherwise along the bottom.
    virtual void createBannerView(bool top, const std::string& apiKey, const std::string& spotId) = 0;
    virtual void showBannerView() = 0;
    virtual void hideBannerView() = 0;

    virtual void createIconLoader(const std::string& apiKey, const std::string& spotId) = 0;
    // At a point of the design space.
    virtual void createIconView(const Vec2& position) = 0;
    virtual void loadIcons() = 0;
    virtual void showIconViews() = 0;
    virtual void hideIconViews() = 0;

    virtual void createInterstitial(const std::string& apiKey, const std::string& spotId) = 0;
    virtual void showInterstitial() = 0;

    // The module in use: the recorder unless one was set (not owned).
    static NendModule* getInstance();
    static void setInstance(NendModule* module);
};

// The desktop's module: each call becomes one line of text.
class NendRecorder : public NendModule {
public:
    static NendRecorder* getInstance();

    void createBannerView(bool top, const std::string& apiKey, const std::string& spotId) override;
    void showBannerView() override;
    void hideBannerView() override;
    void createIconLoader(const std::string& apiKey, const std::string& spotId) override;
    void createIconView(const Vec2& position) override;
    void loadIcons() override;
    void showIconViews() override;
    void hideIconViews() override;
    void createInterstitial(const std::string& apiKey, const std::string& spotId) override;
    void showInterstitial() override;

    const std::vector<std::string>& calls() const { return _calls; }
    void clear() { _calls.clear(); }

private:
    void note(std::string call);
    std::vector<std::string> _calls;
};

} // namespace engine
