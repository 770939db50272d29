/*
 * Prepares the process on the first call of boot() and afterwards just hands back the same
 * directory, whose non-empty name marks the work as done.
 */
#include "FuzzCommon.h"

#include "GameMan.h"
#include "Util.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {

const std::string& boot() {
    static std::string dir;
    if (!dir.empty()) return dir;
    // ODEN_FUZZ_LOG=1 shows the game's log, to see what a crashing input did.
    if (!std::getenv("ODEN_FUZZ_LOG"))
        engine::setLogSink([](const std::string&, const std::string&) {}, true);
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/oden-fuzz-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    // mkdtemp fills in the X's in place, so it needs a writable, terminated buffer.
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) std::abort();
    dir = std::string(buf.data()) + "/";
    // Registered after dir was constructed, so it runs before dir is destroyed.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
    engine::FileUtils::getInstance()->setWritablePath(dir);
    kivro::Util::setResourcePaths();
    GameMan::SetFixedSeed(20240601u);
    return dir;
}

} // namespace fuzz
