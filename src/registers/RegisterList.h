// The register list "kasy.ini" beside the settings file: one section a
// register, named after it, with the keys port, baud, model (235A, 235B,
// 237, 275, 277), kaucje (0/1) and numer (the register's number on its line).
#pragma once

#include "data/ModelProfile.h"

#include <string>
#include <vector>

namespace zelny {

struct RegisterEntry {
    std::string name;
    std::string port;          // a port name as --port takes it, "wirtualna" included
    int baud = 9600;
    std::string model = "235A"; // a --model value
    bool kaucje = true;
    unsigned long numer = 1;

    ModelConfig modelConfig() const;
    // "Kasa 2 (sklep Rynek)"
    std::string caption() const;
};

// The registers of the file in its order. A missing file reads as an empty
// list. Raises EZelnyError naming the file, the register and the key for
// anything that cannot stand (an unknown key or model, a bad number, no
// port, a bad name).
std::vector<RegisterEntry> readRegisterList(const std::string& path);
// Writes the list whole (through a temporary file). Raises EZelnyError for a
// bad entry (nothing is written then) or when the file cannot be written.
void writeRegisterList(const std::string& path, const std::vector<RegisterEntry>& list);

// Raises EZelnyError with the reason when the entry cannot be kept in the
// list (besides the others, whose names must differ from its own).
void checkRegisterEntry(const RegisterEntry& entry, const std::vector<RegisterEntry>& others);

// The registers a selection names: "all", one name, or names separated by
// commas, in the order given. Raises EZelnyError for an empty list or a name
// the list does not hold.
std::vector<RegisterEntry> selectRegisters(const std::vector<RegisterEntry>& list, const std::string& selection,
                                           const std::string& path);

// The register selection "all".
inline constexpr const char* kAllRegisters = "all";

} // namespace zelny
