/*
 * Starts the engine and follows the app in and out of the foreground. Launch sets up JNI, the
 * view, the frame rate and the resource paths before the splash scene is made, and the two
 * foreground methods mirror each other for animation and music.
 */
#include "AppDelegate.h"

#include "GameMan.h"
#include "Kexmanager.h"
#include "Splash.h"
#include "Util.h"

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Label.h"

using namespace engine;

AppDelegate::~AppDelegate() = default;

bool AppDelegate::applicationDidFinishLaunching() {
    Kexmanager::getInstance()->initJni();
    Director* director = Director::getInstance();
    // A view that already exists is kept.
    if (!director->getOpenGLView()) director->setOpenGLView(GLView::create("Kivro"));
    director->setAnimationInterval(1.0 / 60);
    kivro::Util::setResourcePaths();
    director->runWithScene(Splash::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    // Leaving before a game exists, as on the splash, has nothing to save.
    if (GameMan::IsAlive()) GameMan::GetInstance()->Save();
    FontAtlasCache::purgeCachedData();
    SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
    // The player is back: the reminder scheduled on leaving is not wanted any more.
    GameMan::CancelReminder();
}
