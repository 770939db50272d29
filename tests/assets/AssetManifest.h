// The list of every resource the game names (tools/assets/manifest.txt), read
// for the asset tests, and the game's own lookup set up the way the app does.
#pragma once

#include "engine/FileUtils.h"

#if __has_include("Util.h")
#include "Util.h"
#define ODEN_ASSETS_GAME_LOOKUP 1
#endif

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace assets {

struct Entry {
    std::string kind; // "png", "ogg" or "otf"
    std::string name; // as the game names it
    int width = 0;    // png only
    int height = 0;
    std::string role; // ogg only: effect, jingle, voice or music
};

inline std::vector<Entry> readManifest() {
    std::vector<Entry> out;
    std::ifstream in(std::string(ODEN_SOURCE_DIR) + "/tools/assets/manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
        auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream ss(line);
        Entry e;
        if (!(ss >> e.kind >> e.name)) continue;
        if (e.kind == "png") ss >> e.width >> e.height;
        if (e.kind == "ogg") ss >> e.role;
        out.push_back(e);
    }
    return out;
}

// Search paths and resolution directory set by the game's own start-up call
// (kivro::Util::setResourcePaths) when the game library is built.
inline engine::FileUtils* gameLookup() {
    auto* fu = engine::FileUtils::getInstance();
    fu->setResourceRoot(ODEN_RESOURCE_DIR);
#ifdef ODEN_ASSETS_GAME_LOOKUP
    kivro::Util::setResourcePaths();
#else
    fu->setSearchPaths({"drawable", "custom-fonts", "sound", "txt"});
    fu->setSearchResolutionsOrder({"hdpi"});
#endif
    fu->purgeCachedEntries();
    return fu;
}

} // namespace assets
