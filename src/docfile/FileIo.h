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

// The whole content of a file.
std::string readWholeFile(const std::string& fileName);

// Replaces a file's content so that it is never left half-written: the data
// go to a new file in the same folder, which then takes the target's name.
// On failure the old file is untouched and no new file remains.
void writeFileSafely(const std::string& fileName, std::string_view content);

// The lines of a text, without their CR LF (or LF) ends. A final line end
// does not start another line.
std::vector<std::string_view> splitLines(std::string_view text);

} // namespace zelny
