/*
 * Keeps one texture for each resolved file path and holds one reference to it. prefetch starts
 * decoding on worker threads; addImage collects such a result or decodes the file itself, and
 * makes the texture on the calling thread. The maps have no lock, so calls belong on one thread;
 * the workers get a copy of the path and touch neither map.
 */
#include "engine/TextureCache.h"

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"

#include <SDL_image.h>
#include <SDL_thread.h>

#include <system_error>

namespace engine {

namespace {
TextureCache* g_cache = nullptr;
}

TextureCache* TextureCache::getInstance() {
    if (!g_cache) g_cache = new TextureCache();
    return g_cache;
}

void TextureCache::destroyInstance() {
    delete g_cache;
    g_cache = nullptr;
}

TextureCache::~TextureCache() {
    removeAllTextures();
    // Decodes still running are waited for, so no worker outlives the cache; their pictures are
    // dropped.
    for (auto& kv : _decoding)
        kv.second.wait();
}

std::string TextureCache::keyFor(const std::string& name) const {
    if (name.empty()) return "";
    return FileUtils::getInstance()->fullPathForFilename(name);
}

// Looks for a finished texture, then for a decode under way, then decodes on the spot. The cache
// keeps its own reference, so a caller that stores the result must retain it.
Texture2D* TextureCache::addImage(const std::string& name) {
    std::string path = keyFor(name);
    if (path.empty()) {
        // insert reports true only the first time, so a name asked for again and again is logged
        // once.
        if (_reportedMissing.insert(name).second)
            logTagged("TextureCache", "cannot load %s: no such file", name.c_str());
        return nullptr;
    }
    auto it = _textures.find(path);
    if (it != _textures.end()) return it->second;

    std::unique_ptr<Image> image;
    auto pending = _decoding.find(path);
    if (pending != _decoding.end()) {
        // get() blocks until the worker is done and can be called only once, hence the erase. A
        // failed decode arrives as null and isn't retried in this call.
        image = pending->second.get();
        _decoding.erase(pending);
    } else {
        image = std::make_unique<Image>();
        if (!image->initWithImageFile(path)) image.reset();
    }
    if (!image) return nullptr; // logged by the decoder
    Texture2D* t = Texture2D::createWithImageTaken(image.get());
    if (!t) return nullptr;
    t->setPath(path);
    t->retain();
    _textures.emplace(path, t);
    return t;
}

// Makes the texture from the path and the size in the PNG header, with no pixels decoded here.
// Other formats, and paths already cached or being decoded, take the addImage route.
Texture2D* TextureCache::addImageUndecoded(const std::string& name) {
    std::string path = keyFor(name);
    int w = 0, h = 0;
    if (path.empty() || _textures.count(path) || _decoding.count(path) || !Image::readPngSize(path, w, h))
        return addImage(name);
    Texture2D* t =
        makeAutoreleasedWith<Texture2D>([&](Texture2D* tex) { return tex->initWithFile(path, w, h); });
    if (!t) return addImage(name);
    t->retain();
    _textures.emplace(path, t);
    return t;
}

void TextureCache::prefetch(const std::vector<std::string>& names) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A page without threads: std::async would wait forever on a thread it
    // could not start. addImage decodes each picture when asked.
    (void)names;
    return;
#endif
    // The decoders' first use loads their libraries; done here, on this thread.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    for (const std::string& name : names) {
        std::string path = keyFor(name);
        // A name listed twice is started once, as the first round has put its path in _decoding.
        if (path.empty() || _textures.count(path) || _decoding.count(path)) continue;
        try {
            _decoding.emplace(path, std::async(std::launch::async, [path] {
                                  auto image = std::make_unique<Image>();
                                  if (!image->initWithImageFile(path)) image.reset();
                                  // SDL keeps its error text per thread; this one is not SDL's to clean up.
                                  SDL_TLSCleanup();
                                  return image;
                              }));
        } catch (const std::system_error& e) {
            // No thread to be had: addImage decodes it when asked.
            logTagged("TextureCache", "cannot decode %s in the background: %s", name.c_str(), e.what());
            return;
        }
    }
}

// Tries the name as a ready full path before resolving it, which spares the file lookup for such
// keys.
Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = _textures.find(name);
    if (it == _textures.end()) it = _textures.find(keyFor(name));
    return it == _textures.end() ? nullptr : it->second;
}

// Searches by pointer, as the key isn't known here. A null or foreign texture matches nothing, so
// removing an unknown key is harmless.
void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            texture->release();
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& name) {
    removeTexture(getTextureForKey(name));
}

size_t TextureCache::removeUnusedTextures() {
    size_t n = 0;
    if (_keepUnused) return 0;
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 means the cache's reference is the last one.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

void TextureCache::releaseFilePixels(const std::unordered_set<const Texture2D*>& keep) {
    // The entries themselves stay, so later lookups return the same texture objects.
    for (auto& kv : _textures)
        if (!keep.count(kv.second)) kv.second->releasePixels();
}

void TextureCache::removeAllTextures() {
    // The map is emptied before anything is released, so code run by a release finds no entry that
    // is about to go.
    auto all = std::move(_textures);
    _textures.clear();
    for (auto& kv : all)
        kv.second->release();
}

} // namespace engine
