// Loads pictures once and shares them: addImage() resolves the name through
// FileUtils, decodes the file and keeps the texture under its full path until
// removed. A missing or undecodable file logs one line and gives nullptr.
//
//   Texture2D* t = TextureCache::getInstance()->addImage("oden/steam.png");
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace engine {

class Texture2D;

class TextureCache {
public:
    static TextureCache* getInstance();
    // Drops every texture and the instance itself; for tests.
    static void destroyInstance();

    Texture2D* addImage(const std::string& name);
    // The cached texture of a name (or full path), without loading it.
    Texture2D* getTextureForKey(const std::string& name) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& name);
    void removeAllTextures();
    size_t getTextureCount() const { return _textures.size(); }

private:
    TextureCache() = default;
    ~TextureCache();
    std::string keyFor(const std::string& name) const;

    std::unordered_map<std::string, Texture2D*> _textures;
    // Names already reported missing: a picture asked for every frame logs once.
    std::unordered_set<std::string> _reportedMissing;
};

} // namespace engine
