// A picture in memory as straight-alpha RGBA rows, top row first. Decodes PNG
// and JPEG (from a file or a buffer) without any video set-up, takes raw pixels,
// and writes PNG (with or without alpha) or JPEG, chosen by the file's extension.
//
//   Image img;
//   img.initWithRawData(pixels, w, h);   // w*h*4 bytes
//   img.saveToFile("/tmp/shot.png", false);
#pragma once

#include "engine/Ref.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Turns `height` rows of `rowBytes` each upside down, in place.
void flipRows(uint8_t* rows, size_t rowBytes, int height);

class Image : public Ref {
public:
    Image() = default;
    ~Image() override = default;

    // `path` is used as given (resolve names through FileUtils first).
    bool initWithImageFile(const std::string& path);
    bool initWithImageData(const uint8_t* data, size_t length);
    // Copies width*height*4 bytes of straight-alpha RGBA, top row first.
    bool initWithRawData(const uint8_t* rgba, int width, int height);
    // Takes width*height*4 bytes as they are, without a copy.
    bool initWithRawData(std::vector<uint8_t>&& rgba, int width, int height);

    // PNG for ".png", JPEG for ".jpg"/".jpeg" (never alpha). False, with one log
    // line, when the image is empty, the extension unknown or the write fails.
    bool saveToFile(const std::string& path, bool withAlpha = true) const;

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    const std::vector<uint8_t>& getData() const { return _rgba; }
    // Hands the pixels over and leaves the image empty.
    std::vector<uint8_t> takeData();
    // The size a PNG file's header gives, without decoding it; false when the
    // file is not a readable PNG.
    static bool readPngSize(const std::string& path, int& width, int& height);
    // True when some pixel is not fully opaque.
    bool hasTransparency() const;

private:
    std::vector<uint8_t> _rgba;
    int _width = 0, _height = 0;
};

} // namespace engine
