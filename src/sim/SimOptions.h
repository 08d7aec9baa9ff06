// The command line of zelny4-sim.
#pragma once

#include "sim/RegisterLink.h"
#include "sim/RegisterModel.h"

#include <optional>
#include <string>
#include <vector>

namespace zelny::sim {

struct SimOptions {
    unsigned long registerNumber = 1;
    std::string linkPath; // empty: no link
    std::string modelName = "235A";
    bool deposits = true;
    RegisterModel model;
    std::string stateFile; // empty: the tables live only as long as the program
    bool demoSales = false;
    std::optional<unsigned> seed;
    Faults faults;
    bool pace = false;
    unsigned baud = 19200;
    bool once = false;
    // A Hayes modem in front of the register: the PC dials it first.
    bool modem = false;
    int dialResult = 1;     // the modem's answer to ATD
    unsigned dialMs = 1500; // from ATD to that answer
    unsigned hangUpAfterMs = 0; // the register's side ends a call this long after it connected; 0: never
    bool verbose = false;
    bool help = false;
};

// Parses the arguments after the program name. Raises EZelnyError with a
// Polish message for a bad command line.
SimOptions parseSimOptions(const std::vector<std::string>& arguments);

// The usage text printed by --help and after a bad command line.
extern const char* const kSimUsage;

} // namespace zelny::sim
