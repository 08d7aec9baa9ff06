#include "docfile/FileIo.h"
#include "docfile/FileIoPlatform.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelny {

std::uint32_t currentProcessId() {
    return static_cast<std::uint32_t>(getpid());
}

namespace fileio {

namespace {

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

std::filesystem::file_type typeOf(mode_t mode) {
    if (S_ISREG(mode)) return std::filesystem::file_type::regular;
    if (S_ISDIR(mode)) return std::filesystem::file_type::directory;
    return std::filesystem::file_type::unknown;
}

} // namespace

std::string readRegularFile(const std::string& fileName) {
    // Looked at before opening, so that no device is opened at all.
    struct stat info {};
    if (stat(fileName.c_str(), &info) != 0) fail(kCannotOpen, fileName, lastError());
    if (const auto reason = notRegularReason(typeOf(info.st_mode))) fail(kCannotOpen, fileName, *reason);
    // Without blocking: a pipe put in the file's place meanwhile is refused
    // below instead of waiting for a writer.
    const Descriptor file(open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) fail(kCannotOpen, fileName, lastError());
    if (fstat(file.get(), &info) != 0) fail(kCannotRead, fileName, lastError());
    if (const auto reason = notRegularReason(typeOf(info.st_mode))) fail(kCannotOpen, fileName, *reason);
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxInputSize)
        fail(kCannotRead, fileName, tooBigReason());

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
        if (used > kMaxInputSize) fail(kCannotRead, fileName, tooBigReason());
    }
    content.resize(used);
    return content;
}

bool processRuns(std::uint32_t processId) {
    // EPERM: it runs under another user.
    return kill(static_cast<pid_t>(processId), 0) == 0 || errno != ESRCH;
}

bool flushToDisk(std::FILE* file) {
    return fsync(fileno(file)) == 0;
}

} // namespace fileio

} // namespace zelny
