/*
 * Holds a texture's size and its RGBA pixels, four bytes each, either given directly or decoded
 * from a file when first read. A texture with a file behind it can drop its pixels and get them
 * back through getRGBA(). New content raises _version, while a native handle is stored with the
 * version passed in beside it.
 */
#include "engine/Texture2D.h"

#include "engine/Image.h"
#include "engine/Log.h"

#include <cstring>

namespace engine {

Texture2D* Texture2D::createWithRGBA(const uint8_t* rgba, int w, int h) {
    return makeAutoreleasedWith<Texture2D>([&](Texture2D* t) { return t->initWithRGBA(rgba, w, h); });
}

bool Texture2D::initWithRGBA(const uint8_t* rgba, int w, int h) {
    if (w < 0 || h < 0) return false;
    updatePixels(rgba, w, h);
    return true;
}

bool Texture2D::initWithRGBA(std::vector<uint8_t>&& rgba, int w, int h) {
    if (w < 0 || h < 0 || rgba.size() != size_t(w) * size_t(h) * 4) return false;
    _width = w;
    _height = h;
    _rgba = std::move(rgba);
    _pixelsAreFile = false;
    ++_version;
    return true;
}

bool Texture2D::initWithFile(const std::string& path, int w, int h) {
    if (w <= 0 || h <= 0 || path.empty()) return false;
    _width = w;
    _height = h;
    // Swapping with an empty vector gives the memory back, which clear() would not; getRGBA() then
    // finds no pixels and decodes the file.
    std::vector<uint8_t>().swap(_rgba);
    setPath(path);
    ++_version;
    return true;
}

const std::vector<uint8_t>& Texture2D::getRGBA() const {
    if (_rgba.empty() && _pixelsAreFile && _width > 0 && _height > 0) {
        Image image;
        bool decoded = image.initWithImageFile(_path); // a failure logs its own line
        if (decoded && image.getWidth() == _width && image.getHeight() == _height)
            _rgba = image.takeData();
        else if (decoded)
            logTagged("Texture2D", "%s changed size on disk; its pixels are gone", _path.c_str());
        // Tried once: a file that failed is not read again on every call.
        if (_rgba.empty()) _pixelsAreFile = false;
    }
    return _rgba;
}

// updatePixels() clears the file flag, so a path meant to back the pixels has to be set after it.
void Texture2D::setPath(const std::string& path) {
    _path = path;
    _pixelsAreFile = !path.empty();
}

bool Texture2D::releasePixels() {
    // Pixels without a file behind them could not be read again, so they are kept.
    if (!_pixelsAreFile || _rgba.empty()) return false;
    std::vector<uint8_t>().swap(_rgba);
    return true;
}

void Texture2D::updatePixels(const uint8_t* rgba, int w, int h) {
    _pixelsAreFile = false;
    _width = w;
    _height = h;
    size_t n = size_t(w) * size_t(h) * 4;
    _rgba.resize(n);
    if (rgba && n) std::memcpy(_rgba.data(), rgba, n);
    ++_version;
}

void Texture2D::setNativeHandle(void* handle, void (*deleter)(void*), unsigned version) {
    // The old handle goes to the deleter it came with; setting the same handle again only replaces
    // the deleter and version.
    if (_native && _native != handle && _nativeDeleter) _nativeDeleter(_native);
    _native = handle;
    _nativeDeleter = deleter;
    _nativeVersion = version;
}

void Texture2D::dropNativeHandle() {
    setNativeHandle(nullptr, nullptr, 0);
}

Texture2D::~Texture2D() {
    dropNativeHandle();
}

} // namespace engine
