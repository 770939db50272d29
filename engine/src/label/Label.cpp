/*
 * Breaks text into lines at the design size and paints it into one texture at the size of the
 * frame's pixels. Changes to text, dimensions or line height run layout(), which needs only
 * metrics and sets the content size. Painting waits for draw(), which calls compose() when the
 * label is dirty or the view's scale asks for another pixel size. _atlas therefore serves
 * measuring, while _pixelAtlas supplies the bitmaps and may be a different atlas.
 */
#include "engine/Label.h"

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"
#include "label/FontAtlasImpl.h"
#include "label/Utf8.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Digits and Latin punctuation count as word characters too, so "a-b" moves as one word.
bool isWordChar(char32_t c) {
    return c < 0x2E80 && c != U' ' && c != U'\t';
}

// Splits at "\n", then greedily at maxWidth (> 0): a word of Latin letters
// moves to the next line whole when it can; CJK breaks between any two glyphs.
std::vector<std::u32string> breakLines(FontAtlas::Impl& font, const std::u32string& text, float maxWidth) {
    // There is at least one line, and a trailing "\n" yields an empty last line that still takes
    // up height.
    std::vector<std::u32string> lines(1);
    float pen = 0;
    char32_t prev = 0;
    for (char32_t ch : text) {
        if (ch == U'\r') continue;
        if (ch == U'\n') {
            lines.emplace_back();
            pen = 0;
            prev = 0;
            continue;
        }
        const auto& m = font.metrics(ch);
        float x = pen + float(font.kerning(prev, ch));
        std::u32string& cur = lines.back();
        // A line accepts its first glyph even when that is too wide, so a tiny width gives one
        // glyph per line and no empty lines. The larger of advance and maxx covers ink that
        // reaches past the advance: x 95 and 8 more exceed a width of 100.
        if (maxWidth > 0 && !cur.empty() && x + float(std::max(m.advance, m.maxx)) > maxWidth) {
            // The space that overflows is itself the break and is dropped.
            if (ch == U' ') {
                lines.emplace_back();
                pen = 0;
                prev = 0;
                continue;
            }
            std::u32string carry;
            if (isWordChar(ch)) {
                // Walks back to the start of the word. For "hello wor" and then "l", k is 6: "wor"
                // is carried over and the line is trimmed to "hello". When k reaches 0 the word
                // fills the line, so it is split right here with nothing carried.
                size_t k = cur.size();
                while (k > 0 && isWordChar(cur[k - 1]))
                    --k;
                if (k > 0) {
                    carry = cur.substr(k);
                    cur.erase(k);
                    while (!cur.empty() && cur.back() == U' ')
                        cur.pop_back();
                }
            }
            lines.push_back(carry);
            pen = 0;
            prev = 0;
            // The carried letters now start at 0 and the first has no left neighbour, so their old
            // positions cannot be reused.
            for (char32_t c : carry) {
                pen += float(font.kerning(prev, c) + font.metrics(c).advance);
                prev = c;
            }
            x = pen + float(font.kerning(prev, ch));
        }
        lines.back().push_back(ch);
        pen = x + float(m.advance);
        prev = ch;
    }
    return lines;
}

} // namespace

Label::Label() {
    _anchorPoint = Vec2(0.5f, 0.5f);
}

Label::~Label() {
    if (_texture) _texture->release();
    if (_pixelAtlas) _pixelAtlas->release();
    if (_atlas) _atlas->release();
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    return makeAutoreleasedWith<Label>([&](Label* l) {
        return l->initWithTTF(TTFConfig(fontFile, fontSize), text, hAlign, vAlign, dimensions);
    });
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlign,
                            int maxLineWidth) {
    return makeAutoreleasedWith<Label>([&](Label* l) {
        // A negative width becomes 0, which means no wrapping.
        return l->initWithTTF(config, text, hAlign, TextVAlignment::TOP,
                              Size(float(std::max(0, maxLineWidth)), 0));
    });
}

bool Label::initWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlign,
                        TextVAlignment vAlign, const Size& dimensions) {
    _config = config;
    _atlas = FontAtlasCache::getFontAtlasTTF(config);
    _atlas->retain();
    _hAlign = hAlign;
    _vAlign = vAlign;
    _dimensions = dimensions;
    _text = text;
    layout();
    // Succeeds even when the font cannot be opened; the label then has its dimensions but draws
    // nothing.
    return true;
}

void Label::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    layout();
}

void Label::setAlignment(TextHAlignment h) {
    setAlignment(h, _vAlign);
}

// Alignment moves lines only inside the box, so line breaks and content size stand and a repaint
// is enough.
void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == _hAlign && v == _vAlign) return;
    _hAlign = h;
    _vAlign = v;
    _textureDirty = true;
}

void Label::setLineHeight(float height) {
    // Zero or less returns to the atlas's line height.
    _ownLineHeight = height > 0 ? height : 0;
    layout();
}

float Label::getLineHeight() const {
    if (_ownLineHeight > 0) return _ownLineHeight;
    return _atlas ? _atlas->getLineHeight() : 0.f;
}

// A width of 0 turns wrapping off, and a height of 0 fits the box to the lines.
void Label::setDimensions(float width, float height) {
    Size d(std::max(0.f, width), std::max(0.f, height));
    if (d == _dimensions) return;
    _dimensions = d;
    layout();
}

void Label::layout() {
    _lines.clear();
    _textureDirty = true;
    // isUsable() also opens the font, so it must come before impl() is used. With no lines left,
    // compose() empties the texture.
    if (!_atlas || !_atlas->isUsable() || _text.empty()) {
        // The qualified call goes straight to Node's version, past any override.
        Node::setContentSize(_dimensions);
        return;
    }
    FontAtlas::Impl& font = *_atlas->impl();
    float widest = 0;
    for (const std::u32string& chars : breakLines(font, detail::decodeUtf8(_text), _dimensions.width)) {
        Line line;
        float pen = 0, leftInk = 0;
        char32_t prev = 0;
        for (char32_t ch : chars) {
            const auto& m = font.metrics(ch);
            pen += float(font.kerning(prev, ch));
            line.glyphs.push_back({ch, pen});
            // If the first glyph has minx -2, leftInk is -2 and the whole line moves right by 2.
            leftInk = std::min(leftInk, pen + float(m.minx));
            pen += float(m.advance);
            prev = ch;
        }
        // Measured ink starts at 0 even when the first glyph reaches left of its pen.
        for (auto& g : line.glyphs)
            g.x -= leftInk;
        // The measured width, not the final pen, is what alignment and box size use.
        line.width = float(font.measure(chars));
        widest = std::max(widest, line.width);
        _lines.push_back(std::move(line));
    }
    // Each axis is decided on its own: with no fixed height, three lines of 20 give 60.
    Size size(_dimensions.width > 0 ? _dimensions.width : widest,
              _dimensions.height > 0 ? _dimensions.height : float(_lines.size()) * getLineHeight());
    Node::setContentSize(size);
}

namespace {

// Rounds just as getFontAtlasTTF() does, so the size computed here is the size of the atlas it
// returns.
int designPixelSize(float fontSize) {
    return std::max(1, int(std::lround(fontSize)));
}

// Design units to frame pixels of the GL view (uniform under show-all).
float viewScale() {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return 1.f;
    float s = std::min(view->getScaleX(), view->getScaleY());
    return s > 0 ? s : 1.f;
}

} // namespace

void Label::updateTexture() {
    // Comparing rounded sizes repaints after a real change of scale, say font size 20 going from
    // 20 to 30 pixels at 1.5, but not after one that rounds to the same size.
    int pixelSize = designPixelSize(_config.fontSize * viewScale());
    if (_textureDirty || pixelSize != _texturePixelSize) compose(viewScale());
}

void Label::compose(float pixelScale) {
    // Cleared before the early returns, so a label that cannot be painted is not tried again on
    // each frame.
    _textureDirty = false;
    const int designSize = designPixelSize(_config.fontSize);
    const int pixelSize = designPixelSize(_config.fontSize * pixelScale);
    _texturePixelSize = pixelSize;
    auto clearTexture = [this] {
        // A 0x0 texture is what draw() skips; the object itself is kept for reuse.
        if (_texture) _texture->updatePixels(nullptr, 0, 0);
    };
    if (_lines.empty() || !_atlas || !_atlas->isUsable()) return clearTexture();

    // Glyphs come from the atlas at the frame's pixel size; positions are the
    // design layout scaled by the same ratio, so the measured box still holds.
    FontAtlas* atlas = _atlas;
    if (pixelSize != designSize)
        atlas = FontAtlasCache::getFontAtlasTTF(TTFConfig(_config.fontFilePath, float(pixelSize)));
    // The new atlas is retained before the old one is released. Holding it also spares the next
    // repaint at this size a change of owner.
    if (atlas != _pixelAtlas) {
        atlas->retain();
        if (_pixelAtlas) _pixelAtlas->release();
        _pixelAtlas = atlas;
    }
    if (!atlas->isUsable()) return clearTexture();
    // Taken from the rounded sizes, not from pixelScale, to match the real glyphs: size 15 at 1.5
    // renders at 23, so k is 23/15.
    const float k = float(pixelSize) / float(designSize);
    _textureScale = k;

    FontAtlas::Impl& font = *atlas->impl();
    const float lineHeight = getLineHeight() * k;
    const float cellHeight = float(font.height);
    const float textHeight = float(_lines.size()) * lineHeight;
    const float boxHeight = _contentSize.height * k;
    const float boxWidth = _contentSize.width * k;
    // y grows upwards, so top is the upper edge of the first line. In a box of 100 with 60 of text
    // it is 100 for top, 80 for centre and 60 for bottom alignment.
    float top = boxHeight;
    if (_vAlign == TextVAlignment::CENTER)
        top = boxHeight - (boxHeight - textHeight) * 0.5f;
    else if (_vAlign == TextVAlignment::BOTTOM)
        top = textHeight;
    const float align = _hAlign == TextHAlignment::LEFT     ? 0.f
                        : _hAlign == TextHAlignment::CENTER ? 0.5f
                                                            : 1.f;

    // g may be kept because rendering more glyphs does not move cached ones. Pages can move as the
    // vector grows, so they are looked up by index after the loop.
    struct Cell {
        const FontAtlas::Impl::Glyph* g;
        float left, top;
    };
    std::vector<Cell> cells;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    for (size_t i = 0; i < _lines.size(); ++i) {
        const Line& line = _lines[i];
        // The font's cell is centred in a band of the line height, so a line height
        // below the font's own spreads the overlap evenly above and below.
        float cellTop = std::round(top - float(i) * lineHeight - (lineHeight - cellHeight) * 0.5f);
        float x0 = (boxWidth - line.width * k) * align;
        for (const Glyph& gl : line.glyphs) {
            const auto& g = font.bitmap(*atlas, gl.ch);
            // EMPTY is negative, so blank glyphs add no cell; their width is already in the
            // positions.
            if (g.page < 0 || g.w == 0 || g.h == 0) continue;
            // Rounded to whole pixels so that bitmaps are copied one to one, without resampling.
            float left = std::round(x0 + gl.x * k) + float(g.offsetX);
            cells.push_back({&g, left, cellTop});
            // The first cell sets the bounds; starting from 0 would stretch the texture to the
            // box's corner.
            if (!any) {
                minX = left, maxX = left + float(g.w), minY = cellTop - float(g.h), maxY = cellTop;
                any = true;
            } else {
                minX = std::min(minX, left);
                maxX = std::max(maxX, left + float(g.w));
                minY = std::min(minY, cellTop - float(g.h));
                maxY = std::max(maxY, cellTop);
            }
        }
    }
    if (!any) return clearTexture();
    const int w = int(maxX - minX), h = int(maxY - minY);
    // White with zero alpha, so filtering at glyph edges does not blend in a dark colour.
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 255);
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 0;
    for (const Cell& c : cells) {
        const auto& page = font.pages[size_t(c.g->page)];
        // Texture rows run downwards, so y is flipped: with maxY 60, a cell whose top is 40 starts
        // at row 20.
        int dx = int(c.left - minX), dy = int(maxY - c.top);
        for (int y = 0; y < c.g->h; ++y) {
            const uint8_t* src =
                &page.alpha[size_t(c.g->y + y) * FontAtlas::Impl::PAGE_SIZE + size_t(c.g->x)];
            uint8_t* dst = &rgba[(size_t(dy + y) * size_t(w) + size_t(dx)) * 4 + 3];
            for (int x = 0; x < c.g->w; ++x, dst += 4) {
                unsigned a = src[x];
                // Overlapping glyphs are blended rather than overwritten: 128 over 128 gives 128 +
                // 64 = 192. The sum cannot pass 255, as the old value is scaled by what a leaves
                // over.
                if (a) *dst = uint8_t(a + (*dst * (255u - a) + 127u) / 255u);
            }
        }
    }
    if (!_texture) {
        _texture = Texture2D::createWithRGBA(rgba.data(), w, h);
        _texture->retain();
    } else {
        _texture->updatePixels(rgba.data(), w, h);
    }
    // Converted back to design units for draw(). The origin can be negative when ink reaches
    // outside the box.
    _textureOrigin = Vec2(minX / k, minY / k);
    _textureSize = Size(float(w) / k, float(h) / k);
}

void Label::draw(Renderer* renderer, const AffineTransform& transform) {
    // A renderer without pixels needs no glyphs; labels of pure headless runs stay unrasterised.
    if (!renderer || !renderer->drawsPixels()) return;
    updateTexture();
    if (!_texture || _texture->getPixelsWide() == 0 || _texture->getPixelsHigh() == 0) return;
    const Color3B& c = _displayedColor;
    // Each channel is a product scaled back to 0-255: 200 with 128 gives 100.
    Color4B tint(uint8_t(_textColor.r * c.r / 255), uint8_t(_textColor.g * c.g / 255),
                 uint8_t(_textColor.b * c.b / 255), uint8_t(_textColor.a * _displayedOpacity / 255));
    // The source rectangle covers the whole texture, while the target size is in design units, so
    // the view's scale brings it back to about one texel per frame pixel.
    renderer->drawTexture(_texture, Rect(Vec2::ZERO, _texture->getContentSize()), _textureSize,
                          transform.concat(AffineTransform::translation(_textureOrigin.x, _textureOrigin.y)),
                          tint, false, false);
}

} // namespace engine
