// Loads pictures once and shares them: addImage() resolves the name through
// FileUtils, decodes the file and keeps the texture under its full path until
// removed. A missing or undecodable file logs one line and gives nullptr.
// prefetch() starts decoding on helper threads so that a later addImage()
// of the same name only waits for what is left.
//
//   Texture2D* t = TextureCache::getInstance()->addImage("oden/steam.png");
#pragma once

#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class Image;
class Texture2D;

class TextureCache {
public:
    static TextureCache* getInstance();
    // Drops every texture and the instance itself; for tests.
    static void destroyInstance();

    Texture2D* addImage(const std::string& name);
    // As addImage, but a PNG is only measured: its pixels are decoded when the
    // renderer first draws it (a sheet only a menu shows costs nothing until
    // then). A picture already loaded or decoding is taken as it is.
    Texture2D* addImageUndecoded(const std::string& name);
    // Decodes the pictures in the background, each on a thread of its own.
    void prefetch(const std::vector<std::string>& names);
    // The cached texture of a name (or full path), without loading it.
    Texture2D* getTextureForKey(const std::string& name) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& name);
    void removeAllTextures();
    // Drops the textures nothing but the cache holds; returns how many. Does
    // nothing while unused textures are kept.
    size_t removeUnusedTextures();
    // For a run that draws nothing and would only decode the same pictures again.
    void setKeepUnused(bool keep) { _keepUnused = keep; }
    // Lets go of the decoded pixels every texture can decode again from its
    // file, but those in keep; a picture the renderer has not taken up yet
    // decodes again when drawn.
    void releaseFilePixels(const std::unordered_set<const Texture2D*>& keep = {});
    size_t getTextureCount() const { return _textures.size(); }

private:
    TextureCache() = default;
    ~TextureCache();
    std::string keyFor(const std::string& name) const;

    std::unordered_map<std::string, Texture2D*> _textures;
    // Decodes under way, by full path.
    std::unordered_map<std::string, std::future<std::unique_ptr<Image>>> _decoding;
    bool _keepUnused = false;
    // Names already reported missing: a picture asked for every frame logs once.
    std::unordered_set<std::string> _reportedMissing;
};

} // namespace engine
