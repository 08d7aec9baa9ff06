#pragma once
// The telephone lines of this program: the Hayes modems the user has listed,
// each with its serial port and dialling settings and a permanent identifier
// that stays with it while it is listed. Kept in a small INI file of its own
// beside the settings file.
#include <cstdint>
#include <string>
#include <vector>

namespace zelny {

struct ModemSettings {
    std::uint32_t id = 0; // permanent line identifier, never 0 once listed
    std::string name;
    std::string port = "COM2";      // a port name as the transmission settings take it
    int baud = 9600;                // speed between the PC and the modem
    std::string initString = "AT&F"; // sent before the program's own settings
    bool tone = true;               // tone dialling, else pulse
    bool waitForDialTone = true;    // else blind dialling
    bool speaker = true;            // loudspeaker on until the carrier comes

    friend bool operator==(const ModemSettings&, const ModemSettings&) = default;
};

// The speeds offered for a modem.
inline constexpr int kModemSpeeds[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};

// Why the settings cannot be used (Polish, for the user); empty when they can.
// Checks the fields of one modem only.
std::string modemSettingsProblem(const ModemSettings& settings);

class ModemList {
public:
    // Reads the list; a missing file is an empty list. A file that cannot be
    // read, or holds a section that is not a usable modem, raises EZelnyError.
    static ModemList read(const std::string& path);
    // The same for a file's text; path names it in messages.
    static ModemList parse(const std::string& text, const std::string& path);
    // Writes the whole list through a temporary file, so that a failure
    // leaves the previous list; raises EZelnyError.
    void write(const std::string& path) const;

    const std::vector<ModemSettings>& modems() const { return modems_; }
    // Adds a modem under a new permanent identifier and returns it; raises
    // EZelnyError when its settings are unusable or its name is taken.
    std::uint32_t add(ModemSettings modem);
    // Replaces the modem with modem.id, keeping its place; raises like add.
    void replace(const ModemSettings& modem);
    void remove(std::uint32_t id);
    const ModemSettings* findById(std::uint32_t id) const;
    // Names compare without regard to letter case.
    const ModemSettings* findByName(const std::string& name) const;

private:
    void check(const ModemSettings& modem) const;
    std::vector<ModemSettings> modems_;
};

// The connection properties of a line as one opaque block (what a line's
// configuration is read and set as): everything but the name and identifier.
std::string encodeDevConfig(const ModemSettings& settings);
// Applies a block to the settings; an empty block changes nothing. Raises
// EZelnyError for a block this program did not write.
void applyDevConfig(ModemSettings& settings, const std::string& block);

} // namespace zelny
