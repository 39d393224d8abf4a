/*
 * Converts between wide strings and byte encodings. UTF-8 and UTF-16 have hand-written loops,
 * while other encodings go through iconv by way of Decode and Encode, which share the Convert loop
 * and differ in the replacement they append. The legacy functions copy one process-wide encoding
 * name under a mutex, then choose between the UTF-8 loops and iconv. A wide character is handled
 * as a whole code point, so the code relies on a 32-bit wchar_t.
 */
#include "platform/text/text.h"

#include <iconv.h>
#include <strings.h>

#include <cerrno>
#include <cstdint>
#include <mutex>

namespace platform::text {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Guards g_legacy. Readers copy the string out under the lock, so no reference to it escapes.
std::mutex g_legacyMutex;
std::string g_legacy = "UTF-8";

bool IsUtf8Name(const std::string& name) {
    return strcasecmp(name.c_str(), "UTF-8") == 0 || strcasecmp(name.c_str(), "UTF8") == 0;
}

// Owns one conversion descriptor; one per call keeps the functions thread-safe.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (Valid()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return cd_; }

private:
    iconv_t cd_;
};

// Runs iconv over the whole input. On an invalid or truncated sequence onBad
// appends the replacement and returns how many input bytes to skip (0: stop).
template <typename OutChar, typename OnBad>
void Convert(iconv_t cd, const char* data, size_t size, std::basic_string<OutChar>& out, OnBad onBad) {
    // iconv takes a non-const pointer, but it only moves the pointer and does not write to the
    // input.
    char* in = const_cast<char*>(data);
    size_t inLeft = size;
    OutChar chunk[512];
    bool flushed = false;
    while (!flushed) {
        char* outPtr = reinterpret_cast<char*>(chunk);
        size_t outLeft = sizeof(chunk);
        size_t result;
        if (inLeft > 0) {
            result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        } else {
            // Lets stateful encodings return to their initial shift state.
            result = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
            // Set before the result is known; a flush that ran out of room clears it again below
            // and is repeated.
            flushed = true;
        }
        size_t produced = (sizeof(chunk) - outLeft) / sizeof(OutChar);
        out.append(chunk, produced);
        if (result != static_cast<size_t>(-1)) continue;
        // A full chunk is no error: its content is already appended, and the next turn goes on
        // with an empty one. Asking for some output keeps the loop from repeating forever without
        // progress.
        if (errno == E2BIG && produced > 0) {
            flushed = false;
            continue;
        }
        if (flushed) break;
        // EINVAL means the input ended inside a sequence. iconv leaves in at the start of the bad
        // sequence, so the skip counts from there.
        size_t skip = onBad(out, errno == EINVAL);
        if (skip == 0 || skip > inLeft) break;
        in += skip;
        inLeft -= skip;
        // Puts the descriptor back into its initial state, so the bytes after the skipped ones are
        // not read in a half-finished one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
}

// Picks the length from the size of c and fills it from the top bits down: 0xD55C takes the
// three-byte branch and gives ED 95 9C.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
    // A negative wchar_t also ends here, because the caller's cast to uint32_t makes it a huge
    // value.
    if (c > 0x10FFFF) c = kReplacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

bool SetLegacyEncoding(const std::string& name) {
    if (name.empty()) return false;
    // Both directions are tried, since the name later serves for decoding and encoding alike. This
    // happens before the lock, which then covers just the assignment.
    Converter in("WCHAR_T", name.c_str());
    Converter out(name.c_str(), "WCHAR_T");
    if (!in.Valid() || !out.Valid()) return false;
    std::lock_guard<std::mutex> lock(g_legacyMutex);
    g_legacy = name;
    return true;
}

std::string LegacyEncoding() {
    std::lock_guard<std::mutex> lock(g_legacyMutex);
    return g_legacy;
}

std::wstring LegacyToWide(std::string_view bytes) {
    // Working on a copy means a concurrent SetLegacyEncoding cannot change the name between the
    // check and its use.
    std::string name = LegacyEncoding();
    if (IsUtf8Name(name)) return DecodeUtf8(bytes);
    return Decode(bytes, name.c_str());
}

std::string WideToLegacy(std::wstring_view text) {
    std::string name = LegacyEncoding();
    if (IsUtf8Name(name)) return EncodeUtf8(text);
    return Encode(text, name.c_str());
}

std::wstring DecodeUtf8(std::string_view bytes) {
    std::wstring out;
    // No byte yields more than one wide character, so this is enough for the whole result.
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        unsigned char b = p[i];
        if (b < 0x80) {
            out.push_back(static_cast<wchar_t>(b));
            ++i;
            continue;
        }
        size_t need;
        uint32_t c;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        // C0 and C1 are left out because they could only begin overlong forms. They share the last
        // branch with stray continuation bytes and F5 to FF.
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            c = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;  // overlong
            if (b == 0xED) hi = 0x9F;  // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            c = b & 0x07;
            if (b == 0xF0) lo = 0x90;  // overlong
            if (b == 0xF4) hi = 0x8F;  // beyond U+10FFFF
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // One replacement for the longest valid start of a sequence.
        size_t j = i + 1;
        size_t got = 0;
        while (got < need && j < n) {
            unsigned char t = p[j];
            unsigned char tlo = got == 0 ? lo : 0x80;
            unsigned char thi = got == 0 ? hi : 0xBF;
            if (t < tlo || t > thi) break;
            // For ED 95 9C, c goes from 0xD to 0x355 to 0xD55C.
            c = (c << 6) | (t & 0x3F);
            ++j;
            ++got;
        }
        out.push_back(got == need ? static_cast<wchar_t>(c) : kReplacement);
        // The byte that broke the sequence is read again as a possible start: E2 82 41 gives one
        // U+FFFD and then "A". Since j is at least i + 1, the loop moves on.
        i = j;
    }
    return out;
}

std::string EncodeUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t ch : text)
        AppendUtf8(out, static_cast<uint32_t>(ch));
    return out;
}

std::wstring DecodeUtf16(std::string_view bytes) {
    std::wstring out;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    size_t i = 0;
    bool bigEndian = false;
    if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
        bigEndian = true;
        i = 2;
    } else if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        i = 2;
    }
    auto unit = [&](size_t at) -> uint32_t {
        return bigEndian ? (uint32_t{p[at]} << 8) | p[at + 1] : (uint32_t{p[at + 1]} << 8) | p[at];
    };
    out.reserve((n - i) / 2 + 1);
    while (i + 1 < n) {
        uint32_t u = unit(i);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < n) {
                uint32_t low = unit(i);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    i += 2;
                    // D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600.
                    out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
                    continue;
                }
            }
            // A high surrogate without its partner. Only that unit was consumed, so the next one
            // is decoded on its own.
            out.push_back(kReplacement);
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            out.push_back(kReplacement);
        } else {
            out.push_back(static_cast<wchar_t>(u));
        }
    }
    if (i < n) out.push_back(kReplacement);  // odd byte at the end
    return out;
}

std::wstring DecodeEucKr(std::string_view bytes) {
    // Probed once, on the first call; where iconv does not know CP949, plain EUC-KR is used.
    static const char* const kName = [] {
        Converter probe("WCHAR_T", "CP949");
        return probe.Valid() ? "CP949" : "EUC-KR";
    }();
    return Decode(bytes, kName);
}

std::wstring Decode(std::string_view bytes, const char* encoding) {
    std::wstring out;
    if (bytes.empty()) return out;
    Converter conv("WCHAR_T", encoding != nullptr ? encoding : "");
    if (!conv.Valid()) return std::wstring(bytes.size(), kReplacement);
    out.reserve(bytes.size());
    Convert(conv.Get(), bytes.data(), bytes.size(), out, [](std::wstring& o, bool truncated) -> size_t {
        o.push_back(kReplacement);
        // One byte is skipped so that decoding can pick up at the very next one. For a truncated
        // sequence there is nothing left to resume with, so 0 ends the loop after a single U+FFFD.
        return truncated ? 0 : 1;
    });
    return out;
}

std::string Encode(std::wstring_view text, const char* encoding) {
    std::string out;
    if (text.empty()) return out;
    Converter conv(encoding != nullptr ? encoding : "", "WCHAR_T");
    if (!conv.Valid()) return std::string(text.size(), '?');
    // A starting guess of two bytes per character, not a limit.
    out.reserve(text.size() * 2);
    Convert(conv.Get(), reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t), out,
            [](std::string& o, bool truncated) -> size_t {
                o.push_back('?');
                // Skipping a whole wchar_t keeps the input aligned on character boundaries.
                return truncated ? 0 : sizeof(wchar_t);
            });
    return out;
}

}  // namespace platform::text
