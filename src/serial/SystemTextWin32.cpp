/*
 * Turns system error codes into UTF-8 messages and converts text between UTF-8 and UTF-16 for the
 * wide-character Windows calls. systemErrorText gets the message in UTF-16 and hands it to
 * utf8Text for the final conversion.
 */
#include "serial/SystemTextWin32.h"

#include <windows.h>

namespace zelny {

std::string systemErrorText(unsigned long error) {
    wchar_t* text = nullptr;
    // FormatMessageW allocates the buffer itself, which is why the address of the pointer is cast
    // and passed, and why LocalFree must follow; n counts wide characters, and language 0 lets the
    // system choose.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (n == 0 || !text) return "Blad systemowy " + std::to_string(error);
    std::wstring wide(text, n);
    LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' '))
        wide.pop_back();
    return utf8Text(wide);
}

std::wstring widePath(const std::string& utf8) {
    if (utf8.empty()) return {};
    // The first call, with no output buffer, measures the length; the second fills a string of
    // exactly that size.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string utf8Text(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr,
                        nullptr);
    return text;
}

} // namespace zelny
