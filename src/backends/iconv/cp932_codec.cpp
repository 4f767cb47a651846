// The ANSI code page of the game's files, CP932, through glibc's iconv (not SHIFT_JIS, which maps 0x5C and
// 0x7E to other characters and lacks the NEC and IBM rows).

#include "backends/adapters.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace platform {

namespace {

// One converter per direction and thread, opened on first use: opening iconv costs far more than a
// short scenario string.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        return cd_;
    }

private:
    iconv_t cd_;
};

Converter& decoder() {
    thread_local Converter c("UTF-16LE", "CP932");
    return c;
}
Converter& encoder() {
    thread_local Converter c("CP932", "UTF-16LE");
    return c;
}

// Decodes and counts the bytes that had to be replaced.
std::u16string decode(std::string_view bytes, size_t& replaced) {
    std::u16string out;
    replaced = 0;
    Converter& conv = decoder();
    out.reserve(bytes.size());
    if (!conv.ok()) {  // no converter at all: keep what is ASCII, replace the rest
        for (unsigned char b : bytes) out.push_back(b < 0x80 ? char16_t(b) : u'\uFFFD');
        replaced = bytes.size();
        return out;
    }
    iconv_t cd = conv.get();
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        int err = errno;
        for (char* p = buffer; p + 1 < outPtr; p += 2)
            out.push_back(char16_t(uint8_t(p[0]) | (uint8_t(p[1]) << 8)));
        if (r != static_cast<size_t>(-1)) break;
        if (err == E2BIG) continue;
        // EILSEQ or an incomplete character at the end: one replacement for this byte, then go on.
        out.push_back(u'\uFFFD');
        ++replaced;
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

// Text that holds a character beyond ASCII (the toolkit converts ASCII itself).
std::optional<std::string> encode(std::u16string_view text, size_t* badIndex) {
    Converter& conv = encoder();
    if (!conv.ok()) {
        if (badIndex) {
            *badIndex = 0;
            while (*badIndex < text.size() && text[*badIndex] < 0x80) ++*badIndex;
        }
        return std::nullopt;
    }
    std::string le;
    le.reserve(text.size() * 2);
    for (char16_t c : text) {
        le.push_back(char(c & 0xFF));
        le.push_back(char(c >> 8));
    }
    iconv_t cd = conv.get();
    char* in = le.data();
    size_t inLeft = le.size();
    std::string out;
    char buffer[1024];
    for (;;) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        int err = errno;
        out.append(buffer, size_t(outPtr - buffer));
        if (r != static_cast<size_t>(-1)) {
            // Flush any pending shift state (none for CP932, but cheap).
            outPtr = buffer;
            outLeft = sizeof buffer;
            iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
            out.append(buffer, size_t(outPtr - buffer));
            return out;
        }
        if (err == E2BIG) continue;
        if (badIndex) *badIndex = size_t(in - le.data()) / 2;
        return std::nullopt;
    }
}

class IconvCp932 final : public Cp932Codec {
public:
    std::u16string decode(std::string_view bytes, size_t& replaced) const override {
        return platform::decode(bytes, replaced);
    }
    std::optional<std::string> encode(std::u16string_view text, size_t* badIndex) const override {
        return platform::encode(text, badIndex);
    }
};

}  // namespace

const Cp932Codec& iconvCp932() {
    static const IconvCp932 codec;
    return codec;
}

}  // namespace platform
