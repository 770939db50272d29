#include "engine/TextureCache.h"

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"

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
}

std::string TextureCache::keyFor(const std::string& name) const {
    if (name.empty()) return "";
    return FileUtils::getInstance()->fullPathForFilename(name);
}

Texture2D* TextureCache::addImage(const std::string& name) {
    std::string path = keyFor(name);
    if (path.empty()) {
        if (_reportedMissing.insert(name).second)
            logTagged("TextureCache", "cannot load %s: no such file", name.c_str());
        return nullptr;
    }
    auto it = _textures.find(path);
    if (it != _textures.end()) return it->second;

    Image image;
    if (!image.initWithImageFile(path)) return nullptr; // logged by the decoder
    Texture2D* t = Texture2D::createWithImage(&image);
    if (!t) return nullptr;
    t->setPath(path);
    t->retain();
    _textures.emplace(path, t);
    return t;
}

Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = _textures.find(name);
    if (it == _textures.end()) it = _textures.find(keyFor(name));
    return it == _textures.end() ? nullptr : it->second;
}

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

void TextureCache::removeAllTextures() {
    auto all = std::move(_textures);
    _textures.clear();
    for (auto& kv : all)
        kv.second->release();
}

} // namespace engine
