// Finds resource files by name and knows the writable directory.
//
// A name is looked up in each search path in turn; within a search path each
// resolution directory is tried first, then the search path itself:
//
//   fu->setSearchPaths({"drawable", "sound"});
//   fu->setSearchResolutionsOrder({"hdpi"});
//   fu->fullPathForFilename("bg/night.png");
//     // <root>/drawable/hdpi/bg/night.png, <root>/drawable/bg/night.png,
//     // <root>/sound/hdpi/bg/night.png, <root>/sound/bg/night.png,
//     // then <root>/hdpi/bg/night.png, <root>/bg/night.png
//
// Relative search paths are relative to the resource root: $ODEN_RESOURCES if
// set, else the build's resource directory, else ./Resources. An absolute name
// is returned as it is when the file exists. The writable directory is
// $XDG_DATA_HOME/oden-stall/ (or ~/.local/share/oden-stall/), created on first
// use; setWritablePath() moves it (tests, --data-dir).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();
    // Forgets every setting (search paths, root, writable path); for tests.
    static void destroyInstance();

    // Replaces the list; paths are kept as given.
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }
    void addSearchPath(const std::string& path, bool front = false);

    void setSearchResolutionsOrder(const std::vector<std::string>& order);
    const std::vector<std::string>& getSearchResolutionsOrder() const { return _resolutions; }

    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return _root; }

    // The full path of an existing file, or "" when none of the places holds it.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    bool isAbsolutePath(const std::string& path) const;

    // Whole file contents; empty when the file is missing or unreadable.
    std::vector<uint8_t> getDataFromFile(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;

    // Ends with '/'. Created when first asked for.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& dir);

    // Drops remembered lookups (after files were added or removed under the root).
    void purgeCachedEntries() { _cache.clear(); }

private:
    FileUtils();
    std::string searchRoot(const std::string& searchPath) const;

    std::vector<std::string> _searchPaths;
    std::vector<std::string> _resolutions;
    std::string _root;
    std::string _writable;
    mutable std::unordered_map<std::string, std::string> _cache;
};

} // namespace engine
