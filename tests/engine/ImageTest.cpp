/*
 * Writes small pictures into the test's directory, reads them back through Image and TextureCache,
 * and compares size, pixels and log output. The first tests use Image alone. The later ones go
 * through the cache, which hands out one texture per full path and can prefetch, drop or measure a
 * picture without decoding it. The cache is a singleton, so the fixture destroys it after each
 * test. Log lines gather in _lines, which a test clears just before the step whose messages it
 * counts.
 */
#include "EngineFixture.h"

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <SDL_image.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <functional>

using namespace engine;

namespace {

class ImageTest : public EngineFixture {
protected:
    // The cache goes before the engine below it is torn down, and the next test starts without
    // this one's textures.
    void TearDown() override {
        TextureCache::destroyInstance();
        EngineFixture::TearDown();
    }
    // 7 x 5 with every channel varying and alpha from 0 to 255.
    static std::vector<uint8_t> pattern() {
        std::vector<uint8_t> px(7 * 5 * 4);
        for (int i = 0; i < 7 * 5; ++i) {
            // The values are cut to a byte: blue wraps from i = 9 on (279 becomes 23), while red
            // tops out at 34 * 7 = 238 and green goes down to 255 - 170 = 85.
            px[i * 4] = uint8_t(i * 7);
            px[i * 4 + 1] = uint8_t(255 - i * 5);
            px[i * 4 + 2] = uint8_t(i * 31);
            // Dividing by 34, the last index, gives exactly 255 at the last pixel and less at the
            // others (i = 33 gives 247).
            px[i * 4 + 3] = uint8_t(i * 255 / 34);
        }
        return px;
    }
    // The pattern saved as a PNG of this name in the test's directory; its path.
    std::string patternFile(const std::string& name) {
        Image out;
        // The pattern's vector lives only until this statement ends, so the save below relies on
        // the image having pixels of its own.
        out.initWithRawData(pattern().data(), 7, 5);
        std::string path = tempDir() + "/" + name;
        // EXPECT rather than ASSERT, because a GoogleTest ASSERT returns without a value and
        // cannot stand in a function that returns a string.
        EXPECT_TRUE(out.saveToFile(path)) << path;
        return path;
    }
    void writeFile(const std::string& path, const std::string& bytes) {
        // The unnamed stream is closed at the end of the statement, so the bytes are in the file
        // when this returns. Binary mode keeps "\r\n" as it is.
        std::ofstream(path, std::ios::binary) << bytes;
    }
};

TEST_F(ImageTest, PngRoundTripKeepsEveryPixel) {
    auto px = pattern();
    Image out;
    ASSERT_TRUE(out.initWithRawData(px.data(), 7, 5));
    std::string withAlpha = tempDir() + "/a.png", opaque = tempDir() + "/b.png";
    ASSERT_TRUE(out.saveToFile(withAlpha, true));
    ASSERT_TRUE(out.saveToFile(opaque, false));

    Image a;
    ASSERT_TRUE(a.initWithImageFile(withAlpha));
    EXPECT_EQ(a.getWidth(), 7);
    EXPECT_EQ(a.getHeight(), 5);
    EXPECT_EQ(a.getData(), px); // straight alpha, top row first
    EXPECT_TRUE(a.hasTransparency());

    Image b;
    ASSERT_TRUE(b.initWithImageFile(opaque));
    // An ASSERT, since the loop below indexes b's data by the size of px.
    ASSERT_EQ(b.getData().size(), px.size());
    EXPECT_FALSE(b.hasTransparency());
    // The first pixel shows the difference best: it is (0, 255, 0) with alpha 0, so a
    // premultiplied save would bring its green back as 0.
    for (size_t i = 0; i < px.size(); i += 4) {
        // Colour unchanged, not premultiplied by the dropped alpha.
        EXPECT_EQ(b.getData()[i], px[i]);
        EXPECT_EQ(b.getData()[i + 1], px[i + 1]);
        EXPECT_EQ(b.getData()[i + 2], px[i + 2]);
        EXPECT_EQ(b.getData()[i + 3], 255);
    }
}

TEST_F(ImageTest, DecodesFromMemoryAndSavesJpeg) {
    auto px = pattern();
    Image out;
    out.initWithRawData(px.data(), 7, 5);
    std::string png = tempDir() + "/m.png";
    ASSERT_TRUE(out.saveToFile(png));
    std::ifstream f(png, std::ios::binary);
    // The default-constructed second iterator stands for the end of the stream, so this takes the
    // whole file.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    Image m;
    ASSERT_TRUE(m.initWithImageData(bytes.data(), bytes.size()));
    EXPECT_EQ(m.getData(), px);

    // The capital extension checks that the format is chosen whatever the case of the letters.
    std::string jpg = tempDir() + "/m.JPG";
    ASSERT_TRUE(out.saveToFile(jpg, true)); // JPEG has no alpha
    Image j;
    ASSERT_TRUE(j.initWithImageFile(jpg));
    // JPEG is lossy, so size and opacity are compared and the pixels are not. Opacity also shows
    // that this was no PNG, which would have kept the alpha asked for.
    EXPECT_EQ(j.getWidth(), 7);
    EXPECT_FALSE(j.hasTransparency());
}

TEST_F(ImageTest, BadInputFailsWithOneLogLine) {
    struct Case {
        const char* what;
        std::function<bool(Image&)> run;
    };
    std::string dir = tempDir();
    // These are the eight bytes of a real PNG signature with rubbish after them, so a look at the
    // signature alone does not reveal the damage.
    writeFile(dir + "/broken.png", "\x89PNG\r\n\x1a\nnot really");
    auto px = pattern();
    // The lambdas capture dir and px by reference; both outlive the loop that runs them.
    std::vector<Case> cases = {
        {"missing file", [&](Image& i) { return i.initWithImageFile(dir + "/none.png"); }},
        {"damaged file", [&](Image& i) { return i.initWithImageFile(dir + "/broken.png"); }},
        {"garbage bytes", [&](Image& i) { return i.initWithImageData(px.data(), px.size()); }},
        {"empty buffer", [&](Image& i) { return i.initWithImageData(nullptr, 0); }},
        {"save empty image", [&](Image& i) { return i.saveToFile(dir + "/e.png"); }},
        {"unknown format",
         [&](Image& i) { return i.initWithRawData(px.data(), 7, 5) && i.saveToFile(dir + "/x.bmpx"); }},
        {"unwritable place",
         [&](Image& i) {
             // The extension is one that saves elsewhere, so what fails here is creating the file
             // in a directory that does not exist.
             return i.initWithRawData(px.data(), 7, 5) && i.saveToFile(dir + "/no/such/dir/x.png");
         }},
    };
    for (auto& c : cases) {
        // Cleared for each case, and with a new Image each time, so that neither lines nor pixels
        // carry over from the case before.
        _lines.clear();
        Image img;
        EXPECT_FALSE(c.run(img)) << c.what;
        EXPECT_EQ(_lines.size(), 1u) << c.what;
    }
    Image raw;
    // A width of 0 is refused, which leaves the image without pixels, and an empty image makes no
    // texture.
    EXPECT_FALSE(raw.initWithRawData(px.data(), 0, 5));
    EXPECT_EQ(Texture2D::createWithImage(&raw), nullptr);
}

TEST_F(ImageTest, TextureCacheLoadsOnceByFullPath) {
    auto px = pattern();
    std::string path = patternFile("t.png");

    auto* cache = TextureCache::getInstance();
    Texture2D* t = cache->addImage(path);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 7);
    EXPECT_EQ(t->getRGBA(), px);
    EXPECT_EQ(t->getPath(), path);
    step(); // past the autorelease pool: the cache keeps it
    EXPECT_EQ(cache->addImage(path), t);
    EXPECT_EQ(cache->getTextureForKey(path), t);
    EXPECT_EQ(cache->getTextureCount(), 1u);

    _lines.clear();
    // A full path and a relative name are two different misses, so each logs a line of its own:
    // two in all.
    EXPECT_EQ(cache->addImage(tempDir() + "/missing.png"), nullptr);
    EXPECT_EQ(cache->addImage("nowhere/missing.png"), nullptr);
    EXPECT_EQ(_lines.size(), 2u);
    // Asked again (a picture wanted every frame): no new line.
    EXPECT_EQ(cache->addImage("nowhere/missing.png"), nullptr);
    EXPECT_EQ(_lines.size(), 2u);
    EXPECT_EQ(cache->getTextureCount(), 1u);

    // The cache and this retain now hold the texture. Emptying the cache gives back one reference,
    // 2 - 1 = 1, and without the retain the count below would be read from a freed object.
    t->retain();
    cache->removeAllTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
    EXPECT_EQ(t->getReferenceCount(), 1u);
    t->release();
    EXPECT_NE(cache->addImage(path), nullptr); // loads again
}

TEST_F(ImageTest, PrefetchedPicturesAreTheSameAsLoadedOnes) {
    auto px = pattern();
    std::string dir = tempDir();
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i)
        names.push_back(patternFile("p" + std::to_string(i) + ".png"));
    writeFile(dir + "/broken.png", "\x89PNG\r\n\x1a\nnot really");
    names.push_back(dir + "/broken.png");
    names.push_back(dir + "/missing.png");

    auto* cache = TextureCache::getInstance();
    // Cleared before the prefetch and not after it, because the decoding threads may log at any
    // moment from then on.
    _lines.clear();
    cache->prefetch(names);
    cache->prefetch(names); // asked twice: still one decode each
    for (int i = 0; i < 6; ++i) {
        Texture2D* t = cache->addImage(names[size_t(i)]);
        // The pointer is used on the next lines, so a failed load has to end the test here.
        ASSERT_NE(t, nullptr) << i;
        EXPECT_EQ(t->getRGBA(), px) << i;
        EXPECT_EQ(cache->addImage(names[size_t(i)]), t) << i;
    }
    // Read only once every decode has been taken up: the threads log too.
    EXPECT_EQ(cache->addImage(dir + "/broken.png"), nullptr);
    EXPECT_EQ(cache->addImage(dir + "/missing.png"), nullptr);
    EXPECT_EQ(_lines.size(), 2u) << "one line each, the damaged one logged by its decoding thread";
    // Eight names were asked for, but the damaged and the missing one leave no entry.
    EXPECT_EQ(cache->getTextureCount(), 6u);

    // Decodes still under way when the cache goes are waited for, not left behind.
    cache->prefetch({dir + "/p0.png", dir + "/p1.png"});
    // p0 and p1 were in the cache at the prefetch above and are gone after this, so the next
    // prefetch has them to decode anew before the cache is destroyed.
    cache->removeAllTextures();
    cache->prefetch({dir + "/p0.png", dir + "/p1.png"});
    // TearDown calls this once more, so it has to cope with there being no instance.
    TextureCache::destroyInstance();
}

TEST_F(ImageTest, OnlyPicturesNothingElseHoldsAreCleanedUp) {
    auto px = pattern();
    std::string a = patternFile("a.png"), b = patternFile("b.png");
    auto* cache = TextureCache::getInstance();
    Texture2D* held = cache->addImage(a);
    ASSERT_NE(cache->addImage(b), nullptr);
    // From here a has a holder besides the cache, while b will have none once step() has emptied
    // the pool.
    held->retain();
    EXPECT_EQ(cache->removeUnusedTextures(), 0u) << "both are still in this frame's pool";
    step();
    EXPECT_EQ(cache->removeUnusedTextures(), 1u);
    // Looking up a key does not load the file, so null shows that b is really gone.
    EXPECT_EQ(cache->getTextureForKey(b), nullptr);
    EXPECT_EQ(cache->getTextureForKey(a), held);
    EXPECT_EQ(held->getRGBA(), px);
    held->release();
}

TEST_F(ImageTest, LetGoPixelsAreDecodedAgainFromTheFile) {
    auto px = pattern();
    std::string path = patternFile("t.png");
    Texture2D* t = TextureCache::getInstance()->addImage(path);
    ASSERT_NE(t, nullptr);
    // Taken before the pixels go, to compare with the version after they have been decoded again.
    unsigned version = t->getVersion();
    EXPECT_TRUE(t->releasePixels());
    EXPECT_FALSE(t->hasPixels());
    EXPECT_EQ(t->getRGBA(), px);
    EXPECT_EQ(t->getVersion(), version) << "the same picture: nothing to upload again";

    // Pixels set by hand are not the file's: they stay.
    t->updatePixels(px.data(), 7, 5);
    // The bytes are the same as the file's, yet they may not be dropped: what counts is where the
    // pixels came from, not whether they match.
    EXPECT_FALSE(t->releasePixels());
    EXPECT_EQ(t->getRGBA(), px);
    Texture2D* raw = Texture2D::createWithRGBA(px.data(), 7, 5);
    // Made from bytes with no file behind it, so dropped pixels could not be had again.
    EXPECT_FALSE(raw->releasePixels());

    // The file gone: one line, then an empty picture without asking again.
    std::string other = patternFile("u.png");
    Texture2D* u = TextureCache::getInstance()->addImage(other);
    ASSERT_NE(u, nullptr);
    ASSERT_TRUE(u->releasePixels());
    // Removed only after the pixels were let go, so that the next getRGBA() has to read a file
    // that is no longer there.
    std::remove(other.c_str());
    _lines.clear();
    EXPECT_TRUE(u->getRGBA().empty());
    EXPECT_TRUE(u->getRGBA().empty());
    EXPECT_EQ(_lines.size(), 1u);
    EXPECT_EQ(u->getPixelsWide(), 7) << "its size stays for the nodes laid out on it";
}

// What SDL_image makes of a file, as straight RGBA rows.
std::vector<uint8_t> sdlImageRgba(const std::string& path, int& w, int& h) {
    // Stays empty when the file cannot be loaded or converted; w and h are then left as the caller
    // set them.
    std::vector<uint8_t> out;
    SDL_Surface* s = IMG_Load(path.c_str());
    // SDL_PIXELFORMAT_RGBA32 means the bytes R, G, B, A in memory order on either endianness, the
    // order of Image's data.
    SDL_Surface* c = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (c) {
        w = c->w;
        h = c->h;
        for (int y = 0; y < c->h; ++y) {
            // A surface's pitch may be larger than w * 4, so rows are found by the pitch and only
            // their pixels are copied.
            const auto* row = static_cast<const uint8_t*>(c->pixels) + size_t(y) * size_t(c->pitch);
            out.insert(out.end(), row, row + size_t(c->w) * 4);
        }
    }
    // SDL_FreeSurface accepts null, so the failed cases need no branch.
    SDL_FreeSurface(c);
    SDL_FreeSurface(s);
    return out;
}

// The pattern as an interlaced 8-bit RGBA PNG, which SDL_image never writes.
void writeInterlaced(const std::string& path, const std::vector<uint8_t>& px, int w, int h) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // This leaves only the helper; the calling test goes on and then fails when it loads the file.
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // libpng wants one pointer per row. The rows are packed, 7 * 4 = 28 bytes each here, so row 4
    // starts at byte 112.
    std::vector<png_bytep> rows;
    for (int y = 0; y < h; ++y)
        rows.push_back(const_cast<png_bytep>(px.data()) + size_t(y) * size_t(w) * 4);
    // Only the pointer is stored, so rows must live until png_write_png has run. That call writes
    // header, pixels and end, and makes the interlace passes itself.
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

TEST_F(ImageTest, PicturesDecodeToSdlImagesBytes) {
    std::string interlaced = tempDir() + "/i.png";
    writeInterlaced(interlaced, pattern(), 7, 5);
    auto* files = FileUtils::getInstance();
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"a sheet (RGBA)", files->fullPathForFilename("drawable/hdpi/oden/od3.png")},
        {"an opaque picture (RGB, left to SDL_image)",
         files->fullPathForFilename("drawable/hdpi/bg/stuff.png")},
        {"written by SDL_image", patternFile("p.png")},
        {"interlaced RGBA", interlaced},
    };
    for (const Case& c : cases) {
        // An empty path means that the picture was not found, which would otherwise look like a
        // decoding fault.
        ASSERT_FALSE(c.path.empty()) << c.what;
        int w = 0, h = 0;
        std::vector<uint8_t> expected = sdlImageRgba(c.path, w, h);
        ASSERT_FALSE(expected.empty()) << c.what;
        Image image;
        ASSERT_TRUE(image.initWithImageFile(c.path)) << c.what;
        EXPECT_EQ(image.getWidth(), w) << c.what;
        EXPECT_EQ(image.getHeight(), h) << c.what;
        // Compared as a bool, so that a failure prints the case's label and not pixel values.
        EXPECT_TRUE(image.getData() == expected) << c.what;
        int hw = 0, hh = 0;
        // The size read from the header alone has to agree with the decoded one, for RGB and
        // interlaced files too.
        EXPECT_TRUE(Image::readPngSize(c.path, hw, hh)) << c.what;
        EXPECT_EQ(hw, w) << c.what;
        EXPECT_EQ(hh, h) << c.what;
    }

    // Cut inside its pixel data: one line, nothing kept.
    std::string whole;
    {
        std::ifstream in(patternFile("q.png"), std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Of the 30 bytes cut off, 12 are the closing IEND chunk and 4 the checksum of the chunk
    // before it, so 14 bytes of that chunk's data are lost.
    writeFile(tempDir() + "/cut.png", whole.substr(0, whole.size() - 30));
    _lines.clear();
    Image cut;
    EXPECT_FALSE(cut.initWithImageFile(tempDir() + "/cut.png"));
    EXPECT_EQ(_lines.size(), 1u);
    EXPECT_TRUE(cut.getData().empty());
    int w = 0, h = 0;
    EXPECT_FALSE(Image::readPngSize(tempDir() + "/none.png", w, h));
    // 20 bytes hold the signature (8), the first chunk's length and type (8) and the width (4), so
    // the file ends just before the height.
    writeFile(tempDir() + "/short.png", whole.substr(0, 20));
    EXPECT_FALSE(Image::readPngSize(tempDir() + "/short.png", w, h));
}

TEST_F(ImageTest, UndecodedPicturesDecodeWhenFirstAskedFor) {
    auto px = pattern();
    std::string path = patternFile("s.png");
    auto* cache = TextureCache::getInstance();
    Texture2D* t = cache->addImageUndecoded(path);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 7);
    EXPECT_EQ(t->getPixelsHigh(), 5);
    EXPECT_FALSE(t->hasPixels()) << "measured, not decoded";
    EXPECT_EQ(cache->addImage(path), t) << "one texture per file";
    // Asking for the pixels is what decodes the file.
    EXPECT_EQ(t->getRGBA(), px);
    EXPECT_TRUE(t->releasePixels()) << "still the file's pixels";

    // Already loaded: taken as it is.
    std::string loaded = patternFile("l.png");
    Texture2D* l = cache->addImage(loaded);
    EXPECT_EQ(cache->addImageUndecoded(loaded), l);
    EXPECT_TRUE(l->hasPixels());

    // Not a PNG, or no file: what addImage does (the missing one logs once).
    std::string jpeg = tempDir() + "/j.jpg";
    Image img;
    ASSERT_TRUE(img.initWithRawData(px.data(), 7, 5));
    ASSERT_TRUE(img.saveToFile(jpeg));
    Texture2D* j = cache->addImageUndecoded(jpeg);
    ASSERT_NE(j, nullptr);
    // There is no undecoded form for a JPEG: the texture comes with its pixels, as from addImage.
    EXPECT_TRUE(j->hasPixels());
    _lines.clear();
    EXPECT_EQ(cache->addImageUndecoded("no/such.png"), nullptr);
    EXPECT_EQ(_lines.size(), 1u);
}

} // namespace
