// TrueType text labels and the glyph atlases they share.
//
// A Label measures its text with the real font when the text is set (content
// size = widest line × number of lines × line height) and rasterises only when
// it is first drawn by a renderer that draws pixels. Glyph bitmaps are rendered
// once per font file and size into a FontAtlas held by the FontAtlasCache; a
// label composes its own texture from the atlas's glyphs and draws it as one
// tinted quad, so a hundred labels of the same font render each glyph once.
// Glyphs are rendered at the screen's pixel size (font size × the GL view's
// scale), so text stays sharp on a scaled frame; layout stays in design units.
//
//   TTFConfig font("NotoSansCJKsc-Medium.otf", 30);
//   FontAtlasCache::getFontAtlasTTF(font)->setLineHeight(38);  // common line height
//   auto* l = Label::createWithTTF(font, "欢迎光临\n请坐", TextHAlignment::CENTER);
//   l->setTextColor(Color4B::BLACK);
//
// Font files are found through FileUtils; a font that cannot be found falls
// back to the system's Noto Sans CJK SC (one log line per missing name).
// FontAtlasCache::purgeCachedData() drops every glyph bitmap and closes the
// fonts (going to the background); atlases and their line heights stay.
#pragma once

#include "engine/Node.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture2D;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
    TTFConfig() = default;
    TTFConfig(const std::string& path, float size) : fontFilePath(path), fontSize(size) {}
};

// The glyphs of one font file at one pixel size, and the line height labels of
// that font use unless they set their own.
class FontAtlas : public Ref {
public:
    // Natural line distance of the font (TTF_FontLineSkip), 0 when the font did not open.
    float getFontLineSkip();
    // The common line height: the font's line skip until set.
    float getLineHeight();
    void setLineHeight(float height);

    const std::string& getFontPath() const { return _path; }
    int getFontSize() const { return _size; }
    bool isUsable();

    // Glyphs rendered by the font engine since creation (each at most once until a purge).
    unsigned getRenderedGlyphCount() const { return _rendered; }
    size_t getCachedGlyphCount() const;
    size_t getPageCount() const;
    // An atlas page as a texture (white glyphs, coverage in alpha).
    Texture2D* getPageTexture(size_t page);

    struct Impl;
    Impl* impl() { return _impl.get(); }

    FontAtlas(const std::string& path, int faceIndex, int size);

protected:
    ~FontAtlas() override;

private:
    friend class FontAtlasCache;
    void purge();

    std::string _path;
    int _face = 0;
    int _size = 0;
    float _lineHeight = -1;
    unsigned _rendered = 0;
    std::unique_ptr<Impl> _impl;
};

class FontAtlasCache {
public:
    // The shared atlas of the font (resolved through FileUtils) at the config's size.
    // Never null; an atlas whose font could not be opened measures and draws nothing.
    static FontAtlas* getFontAtlasTTF(const TTFConfig& config);
    // Drops glyph bitmaps and closes fonts; labels keep what they already drew.
    static void purgeCachedData();
    // Glyph rasterisations through the font engine, across all atlases.
    static unsigned getRasterisationCount();
};

class Label : public Node {
public:
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlign = TextHAlignment::LEFT,
                                TextVAlignment vAlign = TextVAlignment::TOP);
    // maxLineWidth > 0 wraps lines at that width.
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlign = TextHAlignment::LEFT, int maxLineWidth = 0);

    bool initWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlign,
                     TextVAlignment vAlign, const Size& dimensions);

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    void setTextColor(const Color4B& color) { _textColor = color; }
    const Color4B& getTextColor() const { return _textColor; }
    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return _hAlign; }
    TextVAlignment getVerticalAlignment() const { return _vAlign; }
    // Overrides the atlas's common line height for this label; <= 0 goes back to it.
    void setLineHeight(float height);
    float getLineHeight() const;
    // A fixed box; a width > 0 wraps lines, a height > 0 fixes the content height.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _dimensions; }
    void setMaxLineWidth(float width) { setDimensions(width, _dimensions.height); }
    int getStringNumLines() const { return int(_lines.size()); }
    const TTFConfig& getTTFConfig() const { return _config; }
    FontAtlas* getFontAtlas() const { return _atlas; }

    // The label's own texture, composed on first draw (null before).
    Texture2D* getTexture() const { return _texture; }
    // Composes the texture now if it is stale (drawing does this by itself),
    // for the GL view's current scale.
    void updateTexture();
    // Texture pixels per design unit of the composed texture (1 on an unscaled frame).
    float getTextureScale() const { return _textureScale; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

    Label();

protected:
    ~Label() override;

private:
    struct Glyph {
        char32_t ch;
        float x; // pen position within the line
    };
    struct Line {
        std::vector<Glyph> glyphs;
        float width = 0;
    };
    void layout();
    void compose(float pixelScale);

    TTFConfig _config;
    FontAtlas* _atlas = nullptr;
    std::string _text;
    Color4B _textColor = Color4B::WHITE;
    TextHAlignment _hAlign = TextHAlignment::LEFT;
    TextVAlignment _vAlign = TextVAlignment::TOP;
    Size _dimensions;
    float _ownLineHeight = 0;
    std::vector<Line> _lines;
    Texture2D* _texture = nullptr;
    // Where the texture's bottom-left corner sits and how big it is, in design units.
    Vec2 _textureOrigin;
    Size _textureSize;
    // The atlas at the pixel size the texture was composed at, and the ratio to the design size.
    FontAtlas* _pixelAtlas = nullptr;
    float _textureScale = 1;
    int _texturePixelSize = 0;
    bool _textureDirty = true;
};

} // namespace engine
