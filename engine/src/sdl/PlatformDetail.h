// Shared by the two run loops of the desktop platform.
#pragma once

#include "engine/Platform.h"

namespace engine {
class Application;
class GLView;
namespace detail {

// Installs SIGINT/SIGTERM handlers that only raise a flag.
void installSignalHandlers();
void restoreSignalHandlers();
// Runs the quit handler once per signal received since the last call; a second
// signal while the first quit is still pending ends the director outright.
void serviceSignals();
// The director's view, created with the given frame size when there is none yet.
GLView* ensureView(float width, float height);
// Points the writable directory at --data-dir.
void applyDataDir(const RunOptions& options);
// Releases scenes, textures and the director's view at the end of a run.
void tearDownEngine();

int runHeadless(Application& app, const RunOptions& options);
// False when no window is open; otherwise asks and sets `answer`.
bool windowAskYesNo(const std::string& title, const std::string& message, bool& answer);
bool windowIsOpen();
int runWindowed(Application& app, const RunOptions& options);

} // namespace detail
} // namespace engine
