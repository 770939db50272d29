// The desktop runner: the game in a window, or headless for tests and tools
// (see engine/Platform.h for the flags).
#include "engine/Platform.h"

#include "SampleApp.h"

int main(int argc, char** argv) {
    engine::RunOptions options = engine::parseRunOptions(argc, argv);
#ifdef ODEN_HAVE_GAME
    // The game's application delegate goes here once it exists; until then the
    // game library links in but the engine sample runs.
#endif
    SampleApp app;
    return engine::runApplication(app, options);
}
