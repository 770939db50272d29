// The platform's keys as the engine's: one map for the window's loop and the page's.
#pragma once

#include "engine/Events.h"

#include <SDL.h>

namespace engine::detail {

// Esc, Backspace and the phone's own back key are all the back key.
inline KeyCode mapKey(SDL_Keycode k) {
    switch (k) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
        return KeyCode::KEY_BACK;
    case SDLK_RETURN:
        return KeyCode::KEY_ENTER;
    case SDLK_SPACE:
        return KeyCode::KEY_SPACE;
    case SDLK_MENU:
        return KeyCode::KEY_MENU;
    case SDLK_F12:
        return KeyCode::KEY_F12;
    default:
        return KeyCode::KEY_OTHER;
    }
}

} // namespace engine::detail
