// What the page calls into the browser's run loop (WebRun.cpp).
#pragma once

namespace oden::web {

// The page went to the background (hidden, pagehide) or came back.
void setBackground(bool background);
// The browser's Back, as the phone's back key.
void backKey();

} // namespace oden::web
