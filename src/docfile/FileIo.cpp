#include "docfile/FileIo.h"

#include "common/Errors.h"
#include "common/Format.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <process.h>
#define ZELNY_GETPID _getpid
#else
#include <csignal>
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

[[noreturn]] void fail(const char* what, const std::string& fileName, const std::string& reason) {
    throw EZelnyFileError(formatText(what, {fileName, reason}));
}

[[noreturn]] void fail(const char* what, const std::string& fileName, const std::error_code& error) {
    fail(what, fileName, fileErrorText(error));
}

std::error_code lastError() {
    return std::error_code(errno, std::generic_category());
}

const char* const kCannotOpen = "Nie można otworzyć pliku \"%s\": %s.";
const char* const kCannotRead = "Nie można odczytać pliku \"%s\": %s.";
const char* const kCannotWrite = "Nie można zapisać pliku \"%s\": %s.";
const char* const kNotRegular = "to nie jest zwykły plik";

// Why a file of this type is no input or target, or nothing for a regular file.
std::optional<std::string> notRegularReason(mode_t mode) {
    if (S_ISREG(mode)) return std::nullopt;
    if (S_ISDIR(mode)) return fileErrorText(std::make_error_code(std::errc::is_a_directory));
    return std::string(kNotRegular);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// ".NAME.<pid>-<n>.tmp": the temporary file of a save of NAME.
std::string temporaryName(const std::string& target, std::uint32_t processId, int attempt) {
    return "." + target + "." + std::to_string(processId) + "-" + std::to_string(attempt) + ".tmp";
}

// The process that made a temporary file of the target, when the name is one.
std::optional<std::uint32_t> temporaryOwner(std::string_view name, const std::string& target) {
    const std::string prefix = "." + target + ".";
    constexpr std::string_view suffix = ".tmp";
    if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix)
        return std::nullopt;
    const std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const auto dash = middle.find('-');
    const auto digits = [](std::string_view s) {
        return !s.empty() && s.size() <= 10 && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (dash == std::string_view::npos || !digits(middle.substr(0, dash)) || !digits(middle.substr(dash + 1)))
        return std::nullopt;
    const unsigned long long pid = std::stoull(std::string(middle.substr(0, dash)));
    if (pid == 0 || pid > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(pid);
}

bool processRuns(std::uint32_t processId) {
#ifdef _WIN32
    (void)processId;
    return true; // unknown: keep the file
#else
    // EPERM: it runs under another user.
    return kill(static_cast<pid_t>(processId), 0) == 0 || errno != ESRCH;
#endif
}

// Removes temporary files of the target whose process is gone: a save
// killed between writing and renaming leaves its file behind.
void removeStaleTemporaries(const fs::path& folder, const std::string& target) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto owner = temporaryOwner(it->path().filename().string(), target);
        if (!owner || *owner == currentProcessId() || processRuns(*owner)) continue;
        std::error_code ignored;
        if (it->is_regular_file(ignored)) fs::remove(it->path(), ignored);
    }
}

} // namespace

std::string readWholeFile(const std::string& fileName) {
    // Looked at before opening, so that no device is opened at all.
    struct stat info {};
    if (stat(fileName.c_str(), &info) != 0) fail(kCannotOpen, fileName, lastError());
    if (const auto reason = notRegularReason(info.st_mode)) fail(kCannotOpen, fileName, *reason);
    // Without blocking: a pipe put in the file's place meanwhile is refused
    // below instead of waiting for a writer.
    const Descriptor file(open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) fail(kCannotOpen, fileName, lastError());
    if (fstat(file.get(), &info) != 0) fail(kCannotRead, fileName, lastError());
    if (const auto reason = notRegularReason(info.st_mode)) fail(kCannotOpen, fileName, *reason);
    const std::string tooBig = formatText("plik jest większy niż %d MB", {kMaxInputSize / (1024 * 1024)});
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxInputSize) fail(kCannotRead, fileName, tooBig);

    // Read to the end, whatever the size said: the file may be growing, or
    // (as under /proc) report no size at all.
    std::string content(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == content.size()) content.resize(used + 65536);
        const ssize_t n = read(file.get(), content.data() + used, content.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(kCannotRead, fileName, lastError());
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
        if (used > kMaxInputSize) fail(kCannotRead, fileName, tooBig);
    }
    content.resize(used);
    return content;
}

std::string checkSaveTarget(const std::string& fileName) {
    std::error_code ec;
    const bool link = fs::is_symlink(fs::symlink_status(fileName, ec));
    struct stat info {};
    if (stat(fileName.c_str(), &info) == 0) { // through links; a missing target is made
        if (const auto reason = notRegularReason(info.st_mode)) {
            if (!link) fail(kCannotWrite, fileName, *reason);
            fail(kCannotWrite, fileName,
                 formatText("dowiązanie wskazuje \"%s\", a %s",
                            {fs::weakly_canonical(fileName, ec).string(), *reason}));
        }
    }
    // Write through a link to the file it names, so the link stays.
    if (link) {
        const fs::path real = fs::weakly_canonical(fileName, ec);
        if (!ec) return real.string();
    }
    return fileName;
}

void writeFileSafely(const std::string& fileName, std::string_view content) {
    const fs::path target(checkSaveTarget(fileName));
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    removeStaleTemporaries(folder, target.filename().string());

    fs::path temp;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        temp = folder / temporaryName(target.filename().string(), currentProcessId(), attempt);
        file = std::fopen(temp.string().c_str(), "wbx");
        if (!file && errno != EEXIST) break;
    }
    if (!file) fail(kCannotWrite, fileName, lastError());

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
    std::error_code ec;
    if (ok) {
        // The new file keeps the access rights of the one it replaces.
        const auto old = fs::status(target, ec);
        if (!ec && fs::exists(old)) fs::permissions(temp, old.permissions(), ec);
        fs::rename(temp, target, error);
        ok = !error;
    }
    if (!ok) {
        fs::remove(temp, ec);
        fail(kCannotWrite, fileName, error);
    }
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // A plain scan: find_first_of looks each byte up in the set.
        std::size_t end = 0;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        lines.push_back(text.substr(0, end));
        if (end == text.size()) break;
        const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        text.remove_prefix(end + (crlf ? 2 : 1));
    }
    return lines;
}

} // namespace zelny
