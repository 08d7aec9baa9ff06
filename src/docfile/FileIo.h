#pragma once
// Reading and writing whole files, with the file system's failures turned
// into EZelnyFileError carrying a Polish message.
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zelny {

// The running process's identifier.
std::uint32_t currentProcessId();

// The reason of a failed file operation in Polish ("brak dostępu", ...).
std::string fileErrorText(const std::error_code& error);

// The most an input file may hold. A document has at most 30 + 3500 + 50
// records of under 100 characters; anything far bigger is not ours.
constexpr std::uintmax_t kMaxInputSize = 16u * 1024 * 1024;

// The whole content of a regular file of at most kMaxInputSize bytes. A
// device, a pipe or a socket is refused without being read (and a pipe
// without waiting for a writer); a read that fails half-way is an error,
// never a shorter file.
std::string readWholeFile(const std::string& fileName);

// The file a save of fileName replaces: fileName itself, or the file a
// symbolic link names (the link stays). Refuses a target that exists and is
// not a regular file, so a save never replaces a device, a pipe or a folder.
std::string checkSaveTarget(const std::string& fileName);

// Replaces a file's content so that it is never left half-written: the data
// go to a new file in the same folder, which then takes the target's name.
// On failure the old file is untouched and no new file remains. Temporary
// files of the same target left by processes that no longer run (killed
// between writing and renaming) are removed.
void writeFileSafely(const std::string& fileName, std::string_view content);

// The lines of a text, each ended by CR LF, LF or CR alone. A final line end
// does not start another line.
std::vector<std::string_view> splitLines(std::string_view text);

} // namespace zelny
