#include "sim/RegisterModel.h"

namespace zelny::sim {

std::optional<RegisterModel> registerModel(std::string_view model, bool deposits) {
    // The 235 version A keeps its deposits as codes 1 to 50 in groups 9 and
    // 10, so it never has a deposit table; the others hold one when deposits
    // are in use (and then fewer codes on the 235 version B and the 237).
    if (model == "235A") return RegisterModel{"ER-A235P wersja A", 20, 1000, 0};
    if (model == "235B" || model == "237") {
        const bool is237 = model == "237";
        const std::string name = is237 ? "ER-A237P" : "ER-A235P wersja B";
        return RegisterModel{name, 20, deposits ? 940 : 1000, deposits ? 30 : 0, is237};
    }
    if (model == "275" || model == "277") {
        const bool is277 = model == "277";
        return RegisterModel{is277 ? "ER-A277P" : "ER-A275P", 30, 3500, deposits ? 50 : 0, is277};
    }
    return std::nullopt;
}

} // namespace zelny::sim
