// The register models the virtual register can play and the limits each one
// sets on the numbers of its tables.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelny::sim {

struct RegisterModel {
    std::string name; // "ER-A235P wersja A", ...
    int maxGroups = 20;
    int maxCodes = 1000;
    int maxDeposits = 0;      // 0: the model keeps no deposit table (table 19 is unknown to it)
    bool uniqueNames = false; // no two codes or groups may share a name
};

// model: "235A", "235B", "237", "275" or "277"; deposits off gives the model
// without a deposit table. Nothing for an unknown model.
std::optional<RegisterModel> registerModel(std::string_view model, bool deposits);

} // namespace zelny::sim
