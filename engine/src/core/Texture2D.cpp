#include "engine/Texture2D.h"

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

void Texture2D::updatePixels(const uint8_t* rgba, int w, int h) {
    _width = w;
    _height = h;
    size_t n = size_t(w) * size_t(h) * 4;
    _rgba.resize(n);
    if (rgba && n) std::memcpy(_rgba.data(), rgba, n);
    ++_version;
}

void Texture2D::setNativeHandle(void* handle, void (*deleter)(void*), unsigned version) {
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
