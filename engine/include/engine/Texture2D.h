// A decoded picture held as straight-alpha RGBA rows, top row first. The
// drawing backend keeps its own copy (an SDL texture) in the native slot and
// refreshes it when the version changes. Pixels that came from a file may be
// let go once the backend has its copy; getRGBA() decodes the file again.
#pragma once

#include "engine/Ref.h"
#include "engine/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Image;

class Texture2D : public Ref {
public:
    static Texture2D* createWithRGBA(const uint8_t* rgba, int width, int height);
    static Texture2D* createWithImage(Image* image);
    // Takes the image's pixels; the image is left empty.
    static Texture2D* createWithImageTaken(Image* image);
    bool initWithRGBA(const uint8_t* rgba, int width, int height);
    // Takes the rows as they are (width*height*4 bytes), without a copy.
    bool initWithRGBA(std::vector<uint8_t>&& rgba, int width, int height);
    // A picture of this size whose pixels are decoded from the file when first
    // asked for (see getRGBA).
    bool initWithFile(const std::string& path, int width, int height);

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    Size getContentSize() const { return Size(float(_width), float(_height)); }
    // Empty when the pixels were let go and the file can no longer be decoded.
    const std::vector<uint8_t>& getRGBA() const;
    void updatePixels(const uint8_t* rgba, int width, int height);
    unsigned getVersion() const { return _version; }

    // The file the pixels were decoded from; pixels set later are no longer the file's.
    const std::string& getPath() const { return _path; }
    void setPath(const std::string& path);

    // Lets go of the pixels when they can be decoded again from the file
    // (otherwise keeps them); false when kept. The version stays.
    bool releasePixels();
    bool hasPixels() const { return !_rgba.empty(); }

    // Backend-owned handle; the deleter runs when the texture dies or the handle is replaced.
    void* getNativeHandle() const { return _native; }
    unsigned getNativeVersion() const { return _nativeVersion; }
    void setNativeHandle(void* handle, void (*deleter)(void*), unsigned version);
    void dropNativeHandle();

    Texture2D() = default;

protected:
    ~Texture2D() override;

private:
    mutable std::vector<uint8_t> _rgba;
    mutable bool _pixelsAreFile = false;
    int _width = 0, _height = 0;
    unsigned _version = 1;
    std::string _path;
    void* _native = nullptr;
    void (*_nativeDeleter)(void*) = nullptr;
    unsigned _nativeVersion = 0;
};

} // namespace engine
