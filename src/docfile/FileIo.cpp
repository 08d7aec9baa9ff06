/*
 * Reads whole files and saves them so that a failure never leaves a half-written file, turning
 * file-system errors into EZelnyFileError with Polish messages. A save resolves its target through
 * checkSaveTarget and deletes leftover temporaries of dead processes. It then writes to a freshly
 * and exclusively created temporary in the same folder, flushes it to disk, copies the old file's
 * permissions and renames it over the target. The fail overloads fill one of the kCannot...
 * templates with the file name and a reason. splitLines returns views into the given text, which
 * must outlive them.
 */
#include "docfile/FileIo.h"

#include "common/Errors.h"
#include "common/Format.h"
#include "docfile/FileIoPlatform.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace zelny {

namespace fs = std::filesystem;

std::string fileErrorText(const std::error_code& error) {
    // A system code (Windows) goes through its portable meaning when it has one.
    const std::error_condition condition = error.default_error_condition();
    // Codes with no generic equivalent keep the system's own message.
    if (condition.category() != std::generic_category()) return error.message();
    switch (static_cast<std::errc>(condition.value())) {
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
    // Other generic codes also fall back to the system message.
    default:
        return error.message();
    }
}

namespace fileio {

void fail(const char* what, const std::string& fileName, const std::string& reason) {
    throw EZelnyFileError(formatText(what, {fileName, reason}));
}

void fail(const char* what, const std::string& fileName, const std::error_code& error) {
    fail(what, fileName, fileErrorText(error));
}

std::error_code lastError() {
    // Must be called before anything else can change errno.
    return std::error_code(errno, std::generic_category());
}

std::optional<std::string> notRegularReason(fs::file_type type) {
    if (type == fs::file_type::regular) return std::nullopt;
    // A directory reuses the is_a_directory text, so both paths report it the same way.
    if (type == fs::file_type::directory) return fileErrorText(std::make_error_code(std::errc::is_a_directory));
    return std::string("to nie jest zwykły plik");
}

std::string tooBigReason() {
    // The limit in megabytes: 16 MiB divided by 1024 * 1024 gives 16.
    return formatText("plik jest większy niż %d MB", {kMaxInputSize / (1024 * 1024)});
}

} // namespace fileio

namespace {

using namespace fileio;

// ".NAME.<pid>-<n>.tmp": the temporary file of a save of NAME.
std::string temporaryName(const std::string& target, std::uint32_t processId, int attempt) {
    // Target "a.ztx", process 1234 and attempt 0 give ".a.ztx.1234-0.tmp".
    return "." + target + "." + std::to_string(processId) + "-" + std::to_string(attempt) + ".tmp";
}

// The process that made a temporary file of the target, when the name is one.
std::optional<std::uint32_t> temporaryOwner(std::string_view name, const std::string& target) {
    const std::string prefix = "." + target + ".";
    constexpr std::string_view suffix = ".tmp";
    // The name must be longer than prefix plus suffix, so that something stands between them.
    if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix)
        return std::nullopt;
    const std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const auto dash = middle.find('-');
    const auto digits = [](std::string_view s) {
        // Ten digits still fit in unsigned long long for stoull, but can exceed UINT32_MAX, which
        // is checked below.
        return !s.empty() && s.size() <= 10 && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (dash == std::string_view::npos || !digits(middle.substr(0, dash)) || !digits(middle.substr(dash + 1)))
        return std::nullopt;
    const unsigned long long pid = std::stoull(std::string(middle.substr(0, dash)));
    // Process identifier 0 is refused along with values above 32 bits.
    if (pid == 0 || pid > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(pid);
}

// Removes temporary files of the target whose process is gone: a save
// killed between writing and renaming leaves its file behind.
void removeStaleTemporaries(const fs::path& folder, const std::string& target) {
    std::error_code ec;
    // Any iteration error ends the cleanup quietly; the cleanup never makes a save fail.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto owner = temporaryOwner(it->path().filename().string(), target);
        // The process's own files are skipped, and processRuns answers yes when unsure, so files
        // of a possibly running save stay.
        if (!owner || *owner == currentProcessId() || processRuns(*owner)) continue;
        std::error_code ignored;
        // Only regular files are removed, and removal errors are ignored.
        if (it->is_regular_file(ignored)) fs::remove(it->path(), ignored);
    }
}

} // namespace

std::string readWholeFile(const std::string& fileName) {
    return readRegularFile(fileName);
}

std::string checkSaveTarget(const std::string& fileName) {
    std::error_code ec;
    const bool link = fs::is_symlink(fs::symlink_status(fileName, ec));
    const fs::file_status status = fs::status(fileName, ec); // through links; a missing target is made
    // A missing target, or one whose status cannot be read, is not checked here; the save creates
    // it.
    if (!ec && fs::exists(status)) {
        if (const auto reason = notRegularReason(status.type())) {
            if (!link) fail(kCannotWrite, fileName, *reason);
            // For a link, the message names the resolved path the link points to.
            fail(kCannotWrite, fileName,
                 formatText("dowiązanie wskazuje \"%s\", a %s",
                            {fs::weakly_canonical(fileName, ec).string(), *reason}));
        }
    }
    // Write through a link to the file it names, so the link stays.
    if (link) {
        const fs::path real = fs::weakly_canonical(fileName, ec);
        // When resolving fails, fileName itself is used.
        if (!ec) return real.string();
    }
    return fileName;
}

void writeFileSafely(const std::string& fileName, std::string_view content) {
    const fs::path target(checkSaveTarget(fileName));
    // A bare file name has no parent, so the current folder is used.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    removeStaleTemporaries(folder, target.filename().string());

    fs::path temp;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        temp = folder / temporaryName(target.filename().string(), currentProcessId(), attempt);
        // "x" means exclusive creation, which fails with EEXIST on an existing name. Only that
        // error moves on to the next attempt number, up to 100; any other error stops at once.
        file = std::fopen(temp.string().c_str(), "wbx");
        if (!file && errno != EEXIST) break;
    }
    if (!file) fail(kCannotWrite, fileName, lastError());

    bool ok =
        std::fwrite(content.data(), 1, content.size(), file) == content.size() && std::fflush(file) == 0;
    ok = ok && flushToDisk(file);
    // The first failure's errno is kept; an fclose error is recorded only when every earlier step
    // succeeded.
    std::error_code error = ok ? std::error_code() : lastError();
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = lastError();
    }
    std::error_code ec;
    if (ok) {
        // The new file keeps the access rights of the one it replaces.
        const auto old = fs::status(target, ec);
        // A failure to copy the permissions is ignored; the save still goes on.
        if (!ec && fs::exists(old)) fs::permissions(temp, old.permissions(), ec);
        // The rename's error, if any, becomes the reported one.
        fs::rename(temp, target, error);
        ok = !error;
    }
    if (!ok) {
        // On any failure the temporary is removed, so no new file remains beside the untouched
        // target.
        fs::remove(temp, ec);
        fail(kCannotWrite, fileName, error);
    }
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // A plain scan: find_first_of looks each byte up in the set.
        std::size_t end = 0;
        // "a\r\nb\rc\n" gives "a", "b", "c"; "\n\n" gives two empty lines; empty text gives none.
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        lines.push_back(text.substr(0, end));
        if (end == text.size()) break;
        // A "\r" as the text's last byte ends a line by itself.
        const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        text.remove_prefix(end + (crlf ? 2 : 1));
    }
    return lines;
}

} // namespace zelny
