/*
 * Sends the calls for banners, icons and interstitials to one installed module, or to a recorder
 * while none is installed. The recorder shows nothing: it turns each call into a line of text,
 * logs it and keeps it in a list, in call order.
 */
#include "engine/NendModule.h"

#include "engine/Log.h"

#include <cstdio>

namespace engine {

namespace {
NendModule* g_module = nullptr;
}

NendModule* NendModule::getInstance() {
    return g_module ? g_module : NendRecorder::getInstance();
}

// The pointer is stored as it is and not deleted here. Null brings the recorder back.
void NendModule::setInstance(NendModule* module) {
    g_module = module;
}

// Created on first use and never deleted.
NendRecorder* NendRecorder::getInstance() {
    static NendRecorder* recorder = new NendRecorder();
    return recorder;
}

void NendRecorder::note(std::string call) {
    // Logged first, since the move below empties the string.
    logTagged("Nend", "%s", call.c_str());
    _calls.push_back(std::move(call));
}

void NendRecorder::createBannerView(bool top, const std::string& apiKey, const std::string& spotId) {
    note(std::string("createBannerView ") + (top ? "top " : "bottom ") + apiKey + " " + spotId);
}
void NendRecorder::showBannerView() {
    note("showBannerView");
}
void NendRecorder::hideBannerView() {
    note("hideBannerView");
}
void NendRecorder::createIconLoader(const std::string& apiKey, const std::string& spotId) {
    note("createIconLoader " + apiKey + " " + spotId);
}
void NendRecorder::createIconView(const Vec2& p) {
    char buf[64];
    // %g drops trailing zeros: (320, 50.5) gives "createIconView 320 50.5".
    std::snprintf(buf, sizeof buf, "createIconView %g %g", double(p.x), double(p.y));
    note(buf);
}
void NendRecorder::loadIcons() {
    note("loadIcons");
}
void NendRecorder::showIconViews() {
    note("showIconViews");
}
void NendRecorder::hideIconViews() {
    note("hideIconViews");
}
void NendRecorder::createInterstitial(const std::string& apiKey, const std::string& spotId) {
    note("createInterstitial " + apiKey + " " + spotId);
}
void NendRecorder::showInterstitial() {
    note("showInterstitial");
}

} // namespace engine
