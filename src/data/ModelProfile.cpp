/*
 * Derives a register model's limits, VAT letters and template file from its configuration.
 * ApplyModel, which the constructor runs, sets the group and code limits, how deposits are kept
 * and which template applies, and records the chosen settings in its own copy of the
 * configuration. letters, vatMessage and acceptsLetter then read the flags it set. modelEntries,
 * modelEntryOf and configurationNotice serve the model choice: they map a configuration to an
 * entry and warn where names must be unique.
 */
#include "data/ModelProfile.h"

namespace zelny {

const std::array<ModelEntry, 5> modelEntries = {{
    {"ER-A235P wersja A", "235A", KindA235, 0},
    {"ER-A235P wersja B", "235B", KindA235, 1},
    {"ER-A237P", "237", KindA237, 1},
    {"ER-A275P", "275", KindA275, std::nullopt},
    {"ER-A277P", "277", KindA277, std::nullopt},
}};

ModelProfile::ModelProfile(const ModelConfig& config) : config_(config) {
    ApplyModel(config.kasa, config.kaucje, config.eprom235);
}

void ModelProfile::ApplyModel(int kind, bool deposits, int version) {
    config_.kasa = kind;
    if (kind == KindA235 || kind == KindA237) {
        // The A237 kind always uses version 1, whatever version was asked for.
        if (kind == KindA237) version = 1;
        MaxGroups = 20;
        config_.eprom235 = version;
        // Version 0 keeps deposits as groups and has no deposit table. Any other version gives 60
        // of the 1000 codes to a 30-entry deposit table.
        if (version == 0) {
            DepositTable = false;
            MaxCodes = 1000;
            DepositGroupsMode = deposits;
        } else {
            DepositGroupsMode = false;
            MaxCodes = deposits ? 940 : 1000;
            if (deposits) MaxDeposits = 30;
            DepositTable = deposits;
        }
        config_.kaucje = deposits;
    } else if (kind == KindA275 || kind == KindA277) {
        MaxGroups = 30;
        DepositGroupsMode = false;
        MaxCodes = 3500;
        // MaxDeposits is set only when deposits are on; without them it keeps its previous value.
        if (deposits) MaxDeposits = 50;
        DepositTable = deposits;
        config_.kaucje = deposits;
    }
    LetterZModel = kind == KindA235 || kind == KindA275;
    UniqueNames = kind == KindA237 || kind == KindA277;

    const int d = deposits ? 1 : 0;
    switch (kind) {
    case KindA235: {
        static const char* const names[] = {"Z235A.ZTX", "Z235AK.ZTX", "Z235B.ZTX", "Z235BK.ZTX"};
        // The index is the version part plus the deposit flag: version B with deposits gives 2 + 1
        // = 3, "Z235BK.ZTX".
        TemplateFile = names[(config_.eprom235 != 0 ? 2 : 0) + d];
        break;
    }
    case KindA275:
        TemplateFile = d ? "Z275K.ZTX" : "Z275.ZTX";
        break;
    case KindA237:
        TemplateFile = d ? "Z237K.ZTX" : "Z237.ZTX";
        break;
    case KindA277:
        TemplateFile = d ? "Z277K.ZTX" : "Z277.ZTX";
        break;
    default:
        break; // no template of its own: the previous one stays
    }
}

std::string ModelProfile::letters() const {
    // Deposit groups add "+" and "-" to the VAT letters. Matching is case-sensitive, so lower-case
    // letters are refused.
    if (DepositGroupsMode) return "+-ABCDEFZ";
    return LetterZModel ? "ABCDEFZ" : "ABCDEFG";
}

std::string ModelProfile::vatMessage() const {
    if (DepositGroupsMode)
        return "\"%s\" nie jest prawidłową wartością pola VAT. Dozwolonymi wartościami są A do F, Z, + oraz "
               "-.";
    if (LetterZModel)
        return "\"%s\" nie jest prawidłową wartością pola VAT. Dozwolonymi wartościami są A do F oraz Z.";
    return "\"%s\" nie jest prawidłową wartością pola VAT. Dozwolonymi wartościami są A do G.";
}

bool ModelProfile::acceptsLetter(char c) const {
    return c != 0 && letters().find(c) != std::string::npos;
}

std::optional<std::size_t> modelEntryOf(const ModelConfig& config) {
    switch (config.kasa) {
    case KindA235:
        return config.eprom235 != 0 ? 1 : 0;
    case KindA237:
        return 2;
    case KindA275:
        return 3;
    case KindA277:
        return 4;
    default:
        return std::nullopt;
    }
}

std::string configurationNotice(std::optional<std::size_t> entry, std::optional<bool> deposits) {
    // Returns an empty notice when no warning applies. Without both a chosen entry and a deposit
    // choice, it asks for a version.
    if (!entry || *entry >= modelEntries.size() || !deposits) return "Wybierz wersję kasy";
    const int kasa = modelEntries[*entry].kasa;
    if (kasa == KindA237 || kasa == KindA277)
        return "UWAGA !\r\nW tej kasie nazwy kodów i grup nie mogą się powtarzać.";
    return "";
}

} // namespace zelny
