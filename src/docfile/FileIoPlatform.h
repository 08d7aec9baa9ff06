#pragma once
// What FileIo needs of the platform (FileIoPosix.cpp, FileIoWin32.cpp), and
// the failure helpers those files share with it.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace zelny::fileio {

inline constexpr const char* kCannotOpen = "Nie można otworzyć pliku \"%s\": %s.";
inline constexpr const char* kCannotRead = "Nie można odczytać pliku \"%s\": %s.";
inline constexpr const char* kCannotWrite = "Nie można zapisać pliku \"%s\": %s.";

[[noreturn]] void fail(const char* what, const std::string& fileName, const std::string& reason);
[[noreturn]] void fail(const char* what, const std::string& fileName, const std::error_code& error);
// errno as an error code.
std::error_code lastError();
// Why a file of this type is no input or target, or nothing for a regular file.
std::optional<std::string> notRegularReason(std::filesystem::file_type type);
// "plik jest większy niż 16 MB"
std::string tooBigReason();

// readWholeFile on this platform.
std::string readRegularFile(const std::string& fileName);
// Whether the process may still run (when unsure: yes, so its files stay).
bool processRuns(std::uint32_t processId);
// Puts the written file's data on the disk; false on failure, with errno set.
bool flushToDisk(std::FILE* file);

} // namespace zelny::fileio
