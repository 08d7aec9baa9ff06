#pragma once
// The text format of the settings files: "[group]" lines and "key=value"
// lines, with the quoting and escapes of the INI files QSettings writes, so
// that files written by earlier versions of the program stay readable and
// the files we write stay readable to them.
#include <optional>
#include <string>
#include <vector>

namespace zelny {

// A value as the file holds it, decoded.
struct IniValue {
    enum class Kind { Text, List, Other };
    Kind kind = Kind::Text;
    std::string text; // for Text: the value; else the stored text as it stands
};

class IniFile {
public:
    // Reads path; a file that does not exist reads as empty. Raises
    // EZelnyError when the file cannot be read or is malformed.
    static IniFile read(const std::string& path);

    std::optional<IniValue> value(const std::string& group, const std::string& key) const;
    // The groups in the order of the file, each once.
    std::vector<std::string> groupNames() const;
    // The keys of a group in the order of the file, each once.
    std::vector<std::string> keys(const std::string& group) const;
    // Stores a text (or a number written as text) under group/key; other
    // groups and keys are kept as they were read.
    void setText(const std::string& group, const std::string& key, const std::string& text);

    // Writes the whole file through a temporary file in the same folder and a
    // rename, so that a failure leaves the old file whole; creates the folder.
    // Raises EZelnyError naming the path when it cannot be written.
    void write(const std::string& path) const;

private:
    struct Entry {
        std::string key;
        std::string raw; // the text after "=", as it stands in the file
    };
    struct Group {
        std::string name;
        std::vector<Entry> entries;
    };
    std::vector<Group> groups_;
};

} // namespace zelny
