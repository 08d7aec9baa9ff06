/*
 * Windows side of the platform functions: reading via status check then fopen/fread, process
 * liveness via OpenProcess, and disk flushing via _commit.
 */
#include "docfile/FileIo.h"
#include "docfile/FileIoPlatform.h"

#include <cerrno>
#include <io.h>
#include <memory>
#include <windows.h>

namespace zelny {

std::uint32_t currentProcessId() {
    return static_cast<std::uint32_t>(GetCurrentProcessId());
}

namespace fileio {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

std::string readRegularFile(const std::string& fileName) {
    // A device name ("COM1", "CON") is no regular file and is never opened.
    std::error_code ec;
    const auto status = std::filesystem::status(fileName, ec);
    if (ec) fail(kCannotOpen, fileName, ec);
    if (const auto reason = notRegularReason(status.type())) fail(kCannotOpen, fileName, *reason);
    // Binary mode, so CR LF reach splitLines unchanged.
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
    if (!file) fail(kCannotOpen, fileName, lastError());
    std::string content;
    char chunk[65536];
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
        content.append(chunk, n);
        // Checked after each chunk, so at most one chunk beyond the limit is read.
        if (content.size() > kMaxInputSize) fail(kCannotRead, fileName, tooBigReason());
        // A short read means either end of file or an error; ferror below tells them apart.
        if (n < sizeof chunk) break;
    }
    if (std::ferror(file.get())) fail(kCannotRead, fileName, lastError());
    return content;
}

bool processRuns(std::uint32_t processId) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    // Failures other than an invalid identifier, such as denied access, count as running.
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER; // no such process
    // A zero-timeout wait: WAIT_TIMEOUT means the process is not yet signalled, so it is still
    // running.
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

bool flushToDisk(std::FILE* file) {
    return _commit(_fileno(file)) == 0;
}

} // namespace fileio

} // namespace zelny
