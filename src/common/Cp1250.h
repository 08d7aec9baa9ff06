#pragma once
// Code page 1250, the single-byte character set of every file the program
// writes or reads. Inside the program text is UTF-8.
#include <string>
#include <string_view>

namespace zelny {

// UTF-8 to code page 1250. A character the code page cannot hold, or bytes
// that are not UTF-8, raise EZelnyError naming the character.
std::string toCp1250(std::string_view utf8);
// The same appended to out (what was appended before a refused character stays).
void appendCp1250(std::string& out, std::string_view utf8);

// Code page 1250 to UTF-8. Bytes the code page leaves undefined become U+FFFD.
std::string fromCp1250(std::string_view cp1250);
// The same appended to out.
void appendFromCp1250(std::string& out, std::string_view cp1250);

// True when the bytes are well-formed UTF-8 (plain ASCII included).
bool isUtf8(std::string_view bytes);

// Appends one character (code point) as UTF-8.
void appendUtf8(std::string& out, char32_t cp);

// Upper case of one code page 1250 byte, Polish letters included.
unsigned char cp1250Upper(unsigned char c);

// Number of characters (code points) in a UTF-8 text.
std::size_t utf8Length(std::string_view utf8);

// The first n characters of a UTF-8 text.
std::string utf8Left(std::string_view utf8, std::size_t n);

// Upper case of a UTF-8 text by the rules of code page 1250; characters the
// code page cannot hold are kept unchanged.
std::string upperCp1250(std::string_view utf8);

} // namespace zelny
