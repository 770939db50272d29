#ifndef APP_DELEGATE_H
#define APP_DELEGATE_H

// The application delegate: starts the engine on the splash, and saves the
// game whenever the app leaves the foreground. Exactly one exists, made by the
// library's start entry (jni/main.cpp).

#include "engine/Application.h"

class AppDelegate : public engine::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

#endif
