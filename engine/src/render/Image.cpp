/*
 * Turns picture files, encoded bytes or raw pixels into tightly packed 8-bit RGBA rows, and writes
 * such rows back as PNG or JPEG. With libpng built in, a file is first offered to the direct
 * decoder; what that declines goes through SDL_image and fromSurface. Pixels and size belong
 * together, so the code that hands the buffer to a texture also empties the image.
 */
#include "engine/Image.h"

#include "engine/Log.h"
#include "engine/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#ifdef ODEN_HAVE_LIBPNG
#include <csetjmp>
#include <png.h>
#endif

namespace engine {

namespace {

// Takes ownership of `s`.
bool fromSurface(SDL_Surface* s, std::vector<uint8_t>& rgba, int& w, int& h) {
    if (!s) return false;
    // Decoders hand most pictures over in this very order; no copy to convert.
    SDL_Surface* c = s;
    // After this block c is the one surface still to be freed: either s itself or its converted
    // copy, s being freed even when conversion fails.
    if (s->format->format != SDL_PIXELFORMAT_RGBA32) {
        c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!c) return false;
    }
    w = c->w;
    h = c->h;
    rgba.resize(size_t(w) * size_t(h) * 4);
    SDL_LockSurface(c);
    // A surface row may be padded (pitch above w * 4), so rows are copied one by one to keep rgba
    // tightly packed.
    for (int y = 0; y < h; ++y)
        std::memcpy(rgba.data() + size_t(y) * w * 4, static_cast<uint8_t*>(c->pixels) + size_t(y) * c->pitch,
                    size_t(w) * 4);
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
    return true;
}

#ifdef ODEN_HAVE_LIBPNG
// DECODED means the outputs are filled, OTHER sends the file on to SDL_image, and FAILED ends the
// load with a message.
enum class Png { DECODED, OTHER, FAILED };

// Larger pictures go through SDL_image, which has its own limits.
constexpr png_uint_32 MAX_DIRECT_SIDE = 8192;

// Given to libpng as its error pointer. It lives in decodeRgbaPng's frame, outside the calls a
// jump unwinds, so the message can be read afterwards.
struct PngError {
    std::string message;
};

// libpng requires its error handler not to return, so this jumps back to the setjmp in
// decodeRgbaPng. The message is copied first because its text may sit in a stack frame the jump
// discards.
[[noreturn]] void pngError(png_structp png, png_const_charp message) {
    static_cast<PngError*>(png_get_error_ptr(png))->message = message ? message : "damaged PNG";
    png_longjmp(png, 1);
}

// An 8-bit RGBA PNG (what the pictures are) decoded straight into the rows it
// is kept in: through SDL_image the decoder's surface and its copy would both
// be held at once. The bytes are SDL_image's, which applies no transform to
// this kind. OTHER: not of this kind, left to SDL_image.
Png decodeRgbaPng(const std::string& path, std::vector<uint8_t>& rgba, int& w, int& h, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Png::OTHER;
    png_byte sig[8];
    if (std::fread(sig, 1, 8, f) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
        std::fclose(f);
        return Png::OTHER;
    }
    PngError err;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, pngError, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::fclose(f);
        return Png::OTHER;
    }
    // Declared before setjmp: a longjmp runs no destructors, so a vector created inside the block
    // would leak its memory on a decoding error.
    std::vector<png_bytep> rows;
    // Set between setjmp and a possible longjmp.
    volatile Png result = Png::FAILED;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        // The signature check above already consumed these eight bytes; libpng must not look for
        // them again.
        png_set_sig_bytes(png, 8);
        png_read_info(png, info);
        png_uint_32 pw = 0, ph = 0;
        int depth = 0, type = 0;
        png_get_IHDR(png, info, &pw, &ph, &depth, &type, nullptr, nullptr, nullptr);
        if (depth != 8 || type != PNG_COLOR_TYPE_RGBA || pw == 0 || ph == 0 || pw > MAX_DIRECT_SIDE ||
            ph > MAX_DIRECT_SIDE) {
            // Only the header has been read so far, so rgba, w and h are still as the caller
            // passed them.
            result = Png::OTHER;
        } else {
            // Has png_read_image run all the passes of an interlaced picture. It must come before
            // png_read_update_info, which fixes the row layout.
            png_set_interlace_handling(png);
            png_read_update_info(png, info);
            bool allocated = true;
            // The exception is reduced to a flag so that png_error jumps from outside the catch
            // block, with no exception still in flight.
            try {
                rgba.resize(size_t(pw) * size_t(ph) * 4);
                rows.resize(ph);
            } catch (const std::bad_alloc&) {
                allocated = false;
            }
            if (!allocated) png_error(png, "out of memory");
            // Row pointers are taken only after the resize, which may move the buffer. Rows are w
            // * 4 bytes apart, so libpng writes the packed layout directly.
            for (png_uint_32 y = 0; y < ph; ++y)
                rows[y] = rgba.data() + size_t(y) * size_t(pw) * 4;
            png_read_image(png, rows.data());
            w = int(pw);
            h = int(ph);
            result = Png::DECODED;
        }
    }
    if (result == Png::FAILED) {
        // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
        std::vector<uint8_t>().swap(rgba);
        error = err.message;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return result;
}
#endif

// A dot counts only after the last slash: "x/Pic.PNG" gives "png", "a.b/c" gives "".
std::string lowerExtension(const std::string& path) {
    auto dot = path.find_last_of('.');
    auto slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char ch) { return char(std::tolower(ch)); });
    return ext;
}

} // namespace

// Swaps rows from both ends towards the middle, in place with one spare row. With height 5, rows 0
// and 4 then 1 and 3 change places, and row 2 stays.
void flipRows(uint8_t* rows, size_t rowBytes, int height) {
    std::vector<uint8_t> swap(rowBytes);
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rows + size_t(y) * rowBytes;
        uint8_t* b = rows + size_t(height - 1 - y) * rowBytes;
        std::memcpy(swap.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, swap.data(), rowBytes);
    }
}

bool Image::initWithImageFile(const std::string& path) {
#ifdef ODEN_HAVE_LIBPNG
    std::string error;
    // A PNG that fails halfway isn't tried again through SDL_image; only OTHER falls through to
    // it.
    switch (decodeRgbaPng(path, _rgba, _width, _height, error)) {
    case Png::DECODED:
        return true;
    case Png::FAILED:
        logTagged("Image", "cannot decode %s: %s", path.c_str(), error.c_str());
        return false;
    case Png::OTHER:
        break;
    }
#endif
    if (!fromSurface(IMG_Load(path.c_str()), _rgba, _width, _height)) {
        logTagged("Image", "cannot decode %s: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

// Reads 24 bytes and decodes nothing, so damage further into the file goes unnoticed. The outputs
// are written only on success.
bool Image::readPngSize(const std::string& path, int& width, int& height) {
    // The signature, then the IHDR chunk's length, type, width and height.
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uint8_t head[24];
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool read = std::fread(head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    if (!read || std::memcmp(head, SIGNATURE, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    // PNG stores numbers big-endian: 00 00 01 00 gives 256. Each byte is widened to unsigned
    // before shifting, so a high top byte can't overflow a signed int.
    auto be32 = [](const uint8_t* p) {
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    };
    uint32_t w = be32(head + 16), h = be32(head + 20);
    // PNG's own bound on a side.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return false;
    width = int(w);
    height = int(h);
    return true;
}

bool Image::initWithImageData(const uint8_t* data, size_t length) {
    SDL_RWops* rw = data && length ? SDL_RWFromConstMem(data, int(length)) : nullptr;
    // The 1 makes SDL_image close rw itself, whether or not decoding works, so it isn't freed
    // here.
    if (!rw || !fromSurface(IMG_Load_RW(rw, 1), _rgba, _width, _height)) {
        logTagged("Image", "cannot decode %zu bytes of picture data: %s", length, IMG_GetError());
        return false;
    }
    return true;
}

bool Image::initWithRawData(const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) return false;
    _width = width;
    _height = height;
    _rgba.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
    return true;
}

// The size is zeroed along with the pixels, so that later size checks, as in saveToFile, see an
// empty image.
std::vector<uint8_t> Image::takeData() {
    _width = _height = 0;
    std::vector<uint8_t> out;
    out.swap(_rgba);
    return out;
}

// Takes the buffer without copying. The size must match exactly, and on refusal the caller's
// vector is left as it was.
bool Image::initWithRawData(std::vector<uint8_t>&& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return false;
    _width = width;
    _height = height;
    _rgba = std::move(rgba);
    return true;
}

// Looks at every fourth byte, the alpha, and stops at the first that isn't 255. An image without
// pixels reports false.
bool Image::hasTransparency() const {
    for (size_t i = 3; i < _rgba.size(); i += 4)
        if (_rgba[i] != 255) return true;
    return false;
}

// The file extension picks the format, in either case of letters. JPEG holds no alpha, so
// withAlpha has no effect there.
bool Image::saveToFile(const std::string& path, bool withAlpha) const {
    if (_width <= 0 || _height <= 0) {
        logTagged("Image", "nothing to save to %s", path.c_str());
        return false;
    }
    std::string ext = lowerExtension(path);
    bool jpeg = ext == "jpg" || ext == "jpeg";
    if (!jpeg && ext != "png") {
        logTagged("Image", "cannot save %s: unknown picture format", path.c_str());
        return false;
    }
    bool alpha = withAlpha && !jpeg;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, _width, _height, alpha ? 32 : 24,
                                                    alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
    if (!s) {
        logTagged("Image", "cannot save %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    SDL_LockSurface(s);
    for (int y = 0; y < _height; ++y) {
        const uint8_t* src = _rgba.data() + size_t(y) * _width * 4;
        uint8_t* dst = static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch;
        if (alpha) {
            std::memcpy(dst, src, size_t(_width) * 4);
        } else {
            // Alpha is dropped, not blended: a half-clear red pixel is saved as full red.
            for (int x = 0; x < _width; ++x, src += 4, dst += 3) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
            }
        }
    }
    SDL_UnlockSurface(s);
    int rc = jpeg ? IMG_SaveJPG(s, path.c_str(), 92) : IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        logTagged("Image", "cannot save %s: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

Texture2D* Texture2D::createWithImage(Image* image) {
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) return nullptr;
    return createWithRGBA(image->getData().data(), image->getWidth(), image->getHeight());
}

Texture2D* Texture2D::createWithImageTaken(Image* image) {
    if (!image || image->getWidth() <= 0 || image->getHeight() <= 0) return nullptr;
    // The size must be read before takeData, which sets it to zero.
    int w = image->getWidth(), h = image->getHeight();
    std::vector<uint8_t> rgba = image->takeData();
    return makeAutoreleasedWith<Texture2D>(
        [&](Texture2D* t) { return t->initWithRGBA(std::move(rgba), w, h); });
}

} // namespace engine
