// Fonts through fontconfig and FreeType. The original's Japanese faces map to the IPA fonts, or for a
// translation into a space-separated script to a proportional face fontconfig chooses for its language; a
// glyph the face lacks comes from the next font of fontconfig's fallback list that has it. Glyphs are
// rendered once per font and code point and kept as coverage bitmaps.

#include "platform/text/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "backends/adapters.h"
#include "platform/diagnostics.h"
#include "platform/text/text_language.h"

namespace platform {
namespace {

// ---- Face names ----------------------------------------------------------------------------------

// Full-width Latin letters and the ideographic space become their ASCII forms and letters lower case,
// so "ＭＳ ゴシック", "MS ゴシック" and "ms gothic" read alike.
std::u16string normaliseFaceName(const std::u16string& name) {
    std::u16string out;
    for (char16_t c : name) {
        if (c >= 0xFF01 && c <= 0xFF5E) c = char16_t(c - 0xFF01 + 0x21);
        if (c == 0x3000) c = u' ';
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
        out += c;
    }
    return out;
}

// The fontconfig family asked for in place of a face name of the original's system.
const char* familyFor(const std::u16string& faceName) {
    static const struct {
        const char16_t* name;
        const char* family;
    } kFaces[] = {
        {u"ms ゴシック", "IPAGothic"},   {u"ms gothic", "IPAGothic"},
        {u"ms pゴシック", "IPAPGothic"}, {u"ms pgothic", "IPAPGothic"},
        {u"ms 明朝", "IPAMincho"},       {u"ms mincho", "IPAMincho"},
        {u"ms p明朝", "IPAPMincho"},     {u"ms pmincho", "IPAPMincho"},
        {u"times new roman", "serif"},
    };
    std::u16string key = normaliseFaceName(faceName);
    for (const auto& face : kFaces)
        if (key == face.name) return face.family;
    return "IPAGothic";
}

// What fontconfig is asked for: a family, and for a translation the language it must cover.
struct FaceRequest {
    std::string family;
    std::string lang;  // fontconfig's form ("en", "pt-br"), or empty
    std::string key() const { return lang.empty() ? family : family + ":lang=" + lang; }
};

// A language tag as fontconfig names languages: "en_GB.UTF-8" reads as "en-gb".
std::string fontconfigLang(std::string_view tag) {
    std::string lang(tag.substr(0, tag.find_first_of(".@")));
    for (char& c : lang) c = c == '_' ? '-' : char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lang;
}

// The original's face, or for a translation laid out by spaces a proportional face of the same kind (the
// Mincho faces and Times New Roman are serif) chosen for the language.
FaceRequest requestFor(const std::u16string& faceName, std::string_view language) {
    const char* family = familyFor(faceName);
    if (laidOutAsOriginal(language)) return {family, ""};
    const std::string_view f = family;
    const bool serif = f == "serif" || f == "IPAMincho" || f == "IPAPMincho";
    return {serif ? "serif" : "sans-serif", fontconfigLang(language)};
}

struct FaceFile {
    std::string path;
    int index = 0;
};

// Reading fontconfig's configuration and caches takes a few milliseconds; warmUpFonts starts it on a
// thread of its own while the window is being made, and the first lookup waits for it to finish.
bool fontconfigReady() {
    static const bool ready = FcInit();
    return ready;
}

// What to install for a missing family, as the warning says it; empty for families of no one package.
std::string installHint(const char* family) {
    const std::string_view f = family;
    if (f == "IPAGothic" || f == "IPAPGothic") return " (sudo apt install fonts-ipafont-gothic)";
    if (f == "IPAMincho" || f == "IPAPMincho") return " (sudo apt install fonts-ipafont-mincho)";
    return "";
}

FaceFile matchFamily(const FaceRequest& request) {
    (void)fontconfigReady();
    static std::unordered_map<std::string, FaceFile> known;
    auto it = known.find(request.key());
    if (it != known.end()) return it->second;
    const char* family = request.family.c_str();
    // The generic families are whatever fontconfig makes of them: nothing to warn about.
    const bool generic = request.family == "serif" || request.family == "sans-serif";
    FaceFile file;
    if (FcInit()) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        if (!request.lang.empty())
            FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(request.lang.c_str()));
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* path = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                file.path = reinterpret_cast<const char*>(path);
            FcPatternGetInteger(match, FC_INDEX, 0, &file.index);
            FcChar8* got = nullptr;
            if (FcPatternGetString(match, FC_FAMILY, 0, &got) == FcResultMatch && got && !generic &&
                FcStrCmpIgnoreCase(got, reinterpret_cast<const FcChar8*>(family)) != 0)
                diagnosticf("font %s is not installed%s; using %s", family, installHint(family).c_str(),
                            reinterpret_cast<const char*>(got));
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    if (file.path.empty()) diagnosticf("no font file found for %s%s", request.key().c_str(), installHint(family).c_str());
    known.emplace(request.key(), file);
    return file;
}

// The first font of fontconfig's fallback list for the request that has a glyph for c, other than the file
// skipped (the face that lacks it); an empty path when none has. Asked once per request and character.
FaceFile fallbackFor(const FaceRequest& request, char32_t c, const std::string& skipped) {
    static std::map<std::pair<std::string, char32_t>, FaceFile> known;
    const auto key = std::make_pair(request.key(), c);
    if (auto it = known.find(key); it != known.end()) return it->second;
    FaceFile file;
    if (fontconfigReady()) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.family.c_str()));
        if (!request.lang.empty())
            FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(request.lang.c_str()));
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, FcChar32(c));
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcCharSetDestroy(wanted);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcFontSet* fonts = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result)) {
            for (int i = 0; i < fonts->nfont && file.path.empty(); ++i) {
                FcPattern* font = fonts->fonts[i];
                FcCharSet* has = nullptr;
                FcBool scalable = FcFalse;
                FcChar8* path = nullptr;
                if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, c))
                    continue;
                // FreeType draws outlines only, as the main faces do.
                if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) continue;
                if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch || !path) continue;
                if (skipped == reinterpret_cast<const char*>(path)) continue;
                file.path = reinterpret_cast<const char*>(path);
                FcPatternGetInteger(font, FC_INDEX, 0, &file.index);
            }
            FcFontSetDestroy(fonts);
        }
        FcPatternDestroy(pattern);
    }
    known.emplace(key, file);
    return file;
}

FT_Library freeType() {
    // Kept for the life of the process: fonts are shared and may outlive any owner we could name.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) {
            diagnostic("FreeType could not be initialised");
            lib = nullptr;
        }
        return lib;
    }();
    return library;
}

// Font files are read through pread rather than mapped: a mapped file counts every page the kernel
// maps around each glyph the game draws (64 KB at a time), 1.4 MB of a CJK font for one screen of text,
// where FreeType itself keeps only the tables it needs.
unsigned long readFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    if (count == 0) return offset <= stream->size ? 0 : 1;  // a seek: 0 means it succeeded
    const ssize_t got = ::pread(int(stream->descriptor.value), buffer, count, off_t(offset));
    return got < 0 ? 0 : (unsigned long)got;
}

void closeFontFile(FT_Stream stream) {
    ::close(int(stream->descriptor.value));
    delete stream;
}

FT_Face openFace(FT_Library library, const FaceFile& file) {
    const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    auto* stream = new FT_StreamRec{};
    stream->descriptor.value = fd;
    stream->size = (unsigned long)st.st_size;
    stream->read = readFontFile;
    stream->close = closeFontFile;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    FT_Face face = nullptr;
    // On failure FreeType has closed the stream (and so freed it) already.
    if (FT_Open_Face(library, &args, file.index, &face) != 0) return nullptr;
    return face;
}

// ---- Rendered glyphs -----------------------------------------------------------------------------

struct Glyph {
    int width = 0;
    int height = 0;
    int left = 0;     // from the pen to the bitmap's left edge
    int top = 0;      // from the baseline up to the bitmap's top edge
    int advance = 0;  // whole pixels
    std::vector<uint8_t> coverage;  // width * height, 0 transparent .. 255 solid
};

// Characters worth looking for in other fonts: not the control codes, which no font draws.
bool wantsFallback(char32_t c) { return c >= 0x20 && !(c >= 0x7F && c < 0xA0); }

class FreeTypeFont final : public Font {
public:
    FreeTypeFont(FT_Face face, const FontSpec& spec, FaceRequest request, std::string path)
        : face_(face), spec_(spec), request_(std::move(request)), path_(std::move(path)),
          px_(pixelSizeFor(spec.points)) {
        FT_Set_Pixel_Sizes(face_, 0, FT_UInt(std::max(px_, 1)));
        // Ascent and descent straight from the face's design units at this size, rounded once; the size
        // metrics FreeType rounds outward would make a 24-pixel IPA font 25 pixels high.
        double scale = double(px_) / double(face_->units_per_EM ? face_->units_per_EM : 1);
        ascent_ = int(std::lround(face_->ascender * scale));
        lineHeight_ = int(std::lround((face_->ascender - face_->descender) * scale));
        if (lineHeight_ <= 0) lineHeight_ = px_;
        emboldenStrength_ = FT_Pos(std::lround(px_ * 64.0 / 24.0));
    }
    ~FreeTypeFont() override {
        for (auto& [path, face] : fallbackFaces_)
            if (face) FT_Done_Face(face);
        FT_Done_Face(face_);
    }

    int pixelSize() const override { return px_; }
    int lineHeight() const override { return lineHeight_; }
    int ascent() const override { return ascent_; }
    int advance(char32_t c) override { return glyph(c).advance; }

    int textWidth(std::u16string_view text) override {
        int width = 0;
        for (size_t i = 0; i < text.size();) width += glyph(nextCodePoint(text, i)).advance;
        return width;
    }

    int draw(Surface& dst, int x, int y, std::u16string_view text, Pixel color) override {
        int baseline = y + ascent_;
        Rect drawn;  // where pixels changed, so that only that part is shown again
        for (size_t i = 0; i < text.size();) {
            const Glyph& g = glyph(nextCodePoint(text, i));
            if (blend(dst, x + g.left, baseline - g.top, g, color))
                drawn = drawn.unite(Rect{x + g.left, baseline - g.top, g.width, g.height});
            x += g.advance;
        }
        if (!drawn.empty()) dst.touch(drawn);
        return x;
    }

private:
    const Glyph& glyph(char32_t c) {
        auto it = glyphs_.find(c);
        if (it != glyphs_.end()) return it->second;
        return glyphs_.emplace(c, render(c)).first->second;
    }

    // The face of the next font that has c, opened at this font's size; nullptr when none has it.
    FT_Face fallbackFace(char32_t c) {
        const FaceFile file = fallbackFor(request_, c, path_);
        if (file.path.empty()) return nullptr;
        const std::string key = file.path + "#" + std::to_string(file.index);
        for (const auto& [known, face] : fallbackFaces_)
            if (known == key) return face;
        FT_Face face = openFace(freeType(), file);
        if (face) FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::max(px_, 1)));
        fallbackFaces_.emplace_back(key, face);
        return face;
    }

    Glyph render(char32_t c) {
        Glyph g;
        FT_Face face = face_;
        FT_UInt index = FT_Get_Char_Index(face_, c);
        // A glyph the face lacks (∑ in the IPA fonts) would draw as its empty box: another font draws it, at
        // the same pixel size and on this font's baseline.
        if (index == 0 && wantsFallback(c))
            if (FT_Face other = fallbackFace(c); other && FT_Get_Char_Index(other, c) != 0) {
                face = other;
                index = FT_Get_Char_Index(other, c);
            }
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return g;
        FT_GlyphSlot slot = face->glyph;
        FT_Pos advance = slot->advance.x;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // The IPA faces have no bold or italic: thicken and slant the outline, as the original's
            // system did for faces without those styles.
            if (spec_.bold) {
                FT_Outline_Embolden(&slot->outline, emboldenStrength_);
                advance += emboldenStrength_;
            }
            if (spec_.italic) {
                FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
                FT_Outline_Transform(&slot->outline, &shear);
            }
        }
        g.advance = int((advance + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
        const FT_Bitmap& bitmap = slot->bitmap;
        g.width = int(bitmap.width);
        g.height = int(bitmap.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.coverage.resize(size_t(g.width) * size_t(g.height));
        for (int row = 0; row < g.height; ++row) {
            const uint8_t* src = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
            uint8_t* out = g.coverage.data() + size_t(row) * size_t(g.width);
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                for (int col = 0; col < g.width; ++col) out[col] = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
            } else {
                std::copy(src, src + g.width, out);
            }
        }
        return g;
    }

    // Alpha-blends the glyph's coverage in colour over the surface; returns whether a pixel changed.
    static bool blend(Surface& dst, int x0, int y0, const Glyph& g, Pixel color) {
        int colStart = std::max(0, -x0), colEnd = std::min(g.width, dst.width() - x0);
        int rowStart = std::max(0, -y0), rowEnd = std::min(g.height, dst.height() - y0);
        if (colStart >= colEnd || rowStart >= rowEnd) return false;
        const int cr = red(color), cg = green(color), cb = blue(color);
        bool changed = false;
        for (int row = rowStart; row < rowEnd; ++row) {
            const uint8_t* cov = g.coverage.data() + size_t(row) * size_t(g.width);
            Pixel* d = dst.row(y0 + row) + x0;
            for (int col = colStart; col < colEnd; ++col) {
                int a = cov[col];
                if (a == 0) continue;
                Pixel p = d[col];
                auto mix = [a](int under, int over) { return uint8_t((under * (255 - a) + over * a + 127) / 255); };
                d[col] = rgb(mix(red(p), cr), mix(green(p), cg), mix(blue(p), cb));
                changed = true;
            }
        }
        return changed;
    }

    FT_Face face_;
    FontSpec spec_;
    FaceRequest request_;
    std::string path_;  // the face's own file
    int px_;
    int ascent_ = 0;
    int lineHeight_ = 0;
    FT_Pos emboldenStrength_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::vector<std::pair<std::string, FT_Face>> fallbackFaces_;  // "path#index" -> face at px_
};

std::shared_ptr<Font> openFont(const FontSpec& spec, std::string_view language) {
    FaceRequest request = requestFor(spec.name, language);
    FaceFile file = matchFamily(request);
    FT_Library library = freeType();
    if (FT_Face face = library && !file.path.empty() ? openFace(library, file) : nullptr)
        return std::make_shared<FreeTypeFont>(face, spec, std::move(request), file.path);
    static OncePerKey reported;
    if (reported.first(file.path)) diagnostic("cannot open font file '" + file.path + "'; text will not be drawn");
    return std::make_shared<BlankFont>(spec);
}

// The fonts are shared by every user in the process: fontconfig's and FreeType's state is the process's.
class SystemFonts final : public FontSource {
public:
    std::shared_ptr<Font> get(const FontSpec& spec, std::string_view language) override {
        // Few distinct specs exist (the controls' fonts), so a short list is the whole cache.
        std::lock_guard lock(mutex_);
        for (const Known& known : cache_)
            if (known.spec == spec && known.language == language) return known.font;
        cache_.push_back(Known{spec, std::string(language), openFont(spec, language)});
        return cache_.back().font;
    }

    std::string fileFor(const std::u16string& faceName, std::string_view language) override {
        std::lock_guard lock(mutex_);
        return matchFamily(requestFor(faceName, language)).path;
    }

private:
    struct Known {
        FontSpec spec;
        std::string language;
        std::shared_ptr<Font> font;
    };
    std::mutex mutex_;
    std::vector<Known> cache_;
};

}  // namespace

void warmUpFonts() {
    std::thread([] { (void)fontconfigReady(); }).detach();
}

FontSource& systemFonts() {
    static SystemFonts fonts;
    return fonts;
}

}  // namespace platform
