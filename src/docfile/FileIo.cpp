#include "docfile/FileIo.h"

#include "common/Errors.h"
#include "common/Format.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <process.h>
#define ZELNY_GETPID _getpid
#else
#include <unistd.h>
#define ZELNY_GETPID getpid
#endif

namespace zelny {

namespace fs = std::filesystem;

std::uint32_t currentProcessId() { return static_cast<std::uint32_t>(ZELNY_GETPID()); }

std::string fileErrorText(const std::error_code& error) {
    switch (static_cast<std::errc>(error.value())) {
    case std::errc::no_such_file_or_directory:
        return "nie ma takiego pliku ani folderu";
    case std::errc::permission_denied:
    case std::errc::operation_not_permitted:
        return "brak dostępu";
    case std::errc::no_space_on_device:
        return "brak miejsca na dysku";
    case std::errc::file_too_large:
        return "plik jest za duży";
    case std::errc::read_only_file_system:
        return "system plików jest tylko do odczytu";
    case std::errc::is_a_directory:
        return "to jest folder, nie plik";
    case std::errc::not_a_directory:
        return "część ścieżki nie jest folderem";
    case std::errc::filename_too_long:
        return "za długa nazwa pliku";
    case std::errc::io_error:
        return "błąd wejścia/wyjścia";
    default:
        return error.message();
    }
}

namespace {

[[noreturn]] void fail(const char* what, const std::string& fileName, const std::error_code& error) {
    throw EZelnyFileError(formatText(what, {fileName, fileErrorText(error)}));
}

std::error_code lastError() {
    return std::error_code(errno, std::generic_category());
}

} // namespace

std::string readWholeFile(const std::string& fileName) {
    std::error_code ec;
    if (fs::is_directory(fileName, ec))
        fail("Nie można otworzyć pliku \"%s\": %s.", fileName,
             std::make_error_code(std::errc::is_a_directory));
    std::ifstream in(fileName, std::ios::binary);
    if (!in) fail("Nie można otworzyć pliku \"%s\": %s.", fileName, lastError());
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) fail("Nie można odczytać pliku \"%s\": %s.", fileName, lastError());
    return std::move(content).str();
}

void writeFileSafely(const std::string& fileName, std::string_view content) {
    const char* const cannotWrite = "Nie można zapisać pliku \"%s\": %s.";
    std::error_code ec;
    fs::path target(fileName);
    // Write through a link to the file it names, so the link stays.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path real = fs::weakly_canonical(target, ec);
        if (!ec) target = real;
    }
    if (fs::is_directory(target, ec))
        fail(cannotWrite, fileName, std::make_error_code(std::errc::is_a_directory));
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

    fs::path temp;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        temp = folder / ("." + target.filename().string() + "." + std::to_string(currentProcessId()) + "-" +
                         std::to_string(attempt) + ".tmp");
        file = std::fopen(temp.string().c_str(), "wbx");
        if (!file && errno != EEXIST) break;
    }
    if (!file) fail(cannotWrite, fileName, lastError());

    bool ok =
        std::fwrite(content.data(), 1, content.size(), file) == content.size() && std::fflush(file) == 0;
#ifndef _WIN32
    ok = ok && fsync(fileno(file)) == 0;
#endif
    std::error_code error = ok ? std::error_code() : lastError();
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = lastError();
    }
    if (ok) {
        // The new file keeps the access rights of the one it replaces.
        const auto old = fs::status(target, ec);
        if (!ec && fs::exists(old)) fs::permissions(temp, old.permissions(), ec);
        fs::rename(temp, target, error);
        ok = !error;
    }
    if (!ok) {
        fs::remove(temp, ec);
        fail(cannotWrite, fileName, error);
    }
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return lines;
}

} // namespace zelny
