/*
 * Converts text between UTF-8 and UTF-16 one code point at a time.
 */
#include "engine/Bridge.h"

#include "label/Utf8.h"

namespace engine {

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (char32_t cp : detail::decodeUtf8(text)) {
        if (cp < 0x10000) {
            out.push_back(char16_t(cp));
        } else {
            // U+1F600 leaves 0xF600, whose upper bits give 0xD83D and lower ten bits 0xDE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        }
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* text, size_t length) {
    std::string out;
    // Null gives an empty string whatever the length.
    if (!text) return out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        // The length test comes before the reads of text[i + 1], so a high half at the end reads
        // nothing past it.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a surrogate without its other half
        }
        detail::appendUtf8(out, c);
    }
    return out;
}

} // namespace engine
