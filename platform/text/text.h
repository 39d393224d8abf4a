#pragma once
// Conversions between wide text (UTF-32 wchar_t), UTF-8, UTF-16 and legacy
// byte encodings. Invalid input is replaced (U+FFFD when decoding, '?' when
// encoding to a legacy encoding) and never stops a conversion. All functions
// may be called from any thread.

#include <string>
#include <string_view>

namespace platform::text {

// The process-wide legacy ("ANSI") encoding, UTF-8 until set. Any name iconv
// knows is accepted ("EUC-KR", "CP949", "ISO-8859-1", ...); an unknown name
// returns false and keeps the previous setting.
bool SetLegacyEncoding(const std::string& name);
std::string LegacyEncoding();

std::wstring LegacyToWide(std::string_view bytes);
std::string WideToLegacy(std::wstring_view text);

std::wstring DecodeUtf8(std::string_view bytes);
std::string EncodeUtf8(std::wstring_view text);

// Little-endian unless a byte-order mark says otherwise; the mark is dropped.
std::wstring DecodeUtf16(std::string_view bytes);

// Korean text as devices label it "euc-kr"; decoded as code page 949, which
// extends EUC-KR with the rest of the Hangul syllables.
std::wstring DecodeEucKr(std::string_view bytes);

// Any encoding iconv knows; an unknown encoding decodes every byte as U+FFFD
// and encodes every character as '?'.
std::wstring Decode(std::string_view bytes, const char* encoding);
std::string Encode(std::wstring_view text, const char* encoding);

}  // namespace platform::text
