/*
 * Turns file names into full paths by probing folders in a fixed order, and reads whole files
 * through those paths. The existence check and both readers go through fullPathForFilename(),
 * which remembers hits by name. Each setter that changes where lookup goes must therefore clear
 * _cache, or old answers would survive the change. The writable directory is kept apart: lookup
 * does not consult it.
 */
#include "engine/FileUtils.h"

#include "engine/Log.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace engine {

namespace {

std::unique_ptr<FileUtils> g_instance;

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An empty string stays empty, so an empty resolution or search path adds nothing instead of
// becoming "/".
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::string defaultRoot() {
    // A variable that is set but empty counts as unset, here and in defaultWritable().
    if (const char* env = std::getenv("ODEN_RESOURCES"); env && *env) return env;
#ifdef ODEN_RESOURCE_DIR
    return ODEN_RESOURCE_DIR;
#else
    return "Resources";
#endif
}

std::string defaultWritable() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return withSlash(xdg) + "oden-stall/";
    if (const char* home = std::getenv("HOME"); home && *home)
        return withSlash(home) + ".local/share/oden-stall/";
    return "./oden-stall-data/";
}

} // namespace

FileUtils* FileUtils::getInstance() {
    // Built on first use and owned by g_instance: destroyInstance() invalidates pointers handed
    // out before, and the next call starts again from the default root.
    if (!g_instance) g_instance.reset(new FileUtils());
    return g_instance.get();
}

void FileUtils::destroyInstance() {
    g_instance.reset();
}

FileUtils::FileUtils() : _root(withSlash(defaultRoot())) {}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    _searchPaths = paths;
    _cache.clear();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (front)
        _searchPaths.insert(_searchPaths.begin(), path);
    else
        _searchPaths.push_back(path);
    _cache.clear();
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& order) {
    _resolutions = order;
    _cache.clear();
}

void FileUtils::setResourceRoot(const std::string& dir) {
    _root = withSlash(dir);
    _cache.clear();
}

bool FileUtils::isAbsolutePath(const std::string& path) const {
    return !path.empty() && path[0] == '/';
}

std::string FileUtils::searchRoot(const std::string& searchPath) const {
    if (isAbsolutePath(searchPath)) return withSlash(searchPath);
    // Joined at lookup time, so relative search paths follow a later setResourceRoot(): root
    // "Resources/" and path "ui" give "Resources/ui/".
    return withSlash(_root + searchPath);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (isAbsolutePath(name)) return isRegularFile(name) ? name : "";
    if (auto it = _cache.find(name); it != _cache.end()) return it->second;

    // With resolution "hd", "a.png" is tried as dir + "hd/a.png", then dir + "a.png". Both come
    // before the next search path, so path order outranks resolution order.
    auto tryIn = [&](const std::string& dir) -> std::string {
        for (auto& res : _resolutions) {
            std::string p = dir + withSlash(res) + name;
            if (isRegularFile(p)) return p;
        }
        std::string p = dir + name;
        return isRegularFile(p) ? p : "";
    };
    std::string found;
    for (auto& sp : _searchPaths) {
        found = tryIn(searchRoot(sp));
        if (!found.empty()) break;
    }
    // The root itself comes last, so names that carry their folder are found too.
    if (found.empty()) found = tryIn(_root);
    // Only hits are remembered: a file that appears later is still found.
    if (!found.empty()) _cache.emplace(name, found);
    return found;
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    // A missing, unopenable or empty file gives the same empty result; isFileExist() tells the
    // first case apart.
    if (path.empty()) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    auto data = getDataFromFile(name);
    return std::string(data.begin(), data.end());
}

std::string FileUtils::getWritablePath() const {
    std::string dir = _writable.empty() ? defaultWritable() : _writable;
    // The error_code form does not throw, and an existing directory is no error. On failure the
    // path is still returned, so callers learn of it when they write.
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        logTagged("FileUtils", "cannot create writable directory %s: %s", dir.c_str(), ec.message().c_str());
    return dir;
}

void FileUtils::setWritablePath(const std::string& dir) {
    // An empty string brings back the default directory.
    _writable = dir.empty() ? "" : withSlash(dir);
}

} // namespace engine
