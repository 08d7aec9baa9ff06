#pragma once
// The register model profile: every rule that depends on the configured cash
// register model, derived from the three stored settings.
#include <array>
#include <optional>
#include <string>

namespace zelny {

// Model kinds as stored in the Kasa setting.
enum ModelKind : int { KindA235 = 0, KindA275 = 1, KindA237 = 2, KindA277 = 3 };

// The stored configuration the profile is derived from (and written back to).
struct ModelConfig {
    int kasa = KindA235; // model kind
    int eprom235 = 0;    // ER-A235P version: 0 A, 1 B
    bool kaucje = true;  // deposits are handled
};

class ModelProfile {
public:
    // The profile before any configuration is read; then applies `config`.
    explicit ModelProfile(const ModelConfig& config = {});

    // Derives the profile and stores Kasa, Eprom235 and Kaucje back into the
    // configuration. An unknown kind leaves the limits as they were.
    void ApplyModel(int kind, bool deposits, int version);

    const ModelConfig& config() const { return config_; }

    int MaxGroups = 20;
    int MaxCodes = 1000;
    int MaxDeposits = 30;
    bool DepositGroupsMode = true;
    bool DepositTable = false;
    bool LetterZModel = true;
    std::string TemplateFile = "Z235AK.ZTX";
    bool UniqueNames = false;

    // The VAT letters of the model, e.g. "ABCDEFZ" or "+-ABCDEFZ".
    std::string letters() const;
    // The refusal of a VAT text; "%s" is the rejected text.
    std::string vatMessage() const;
    bool acceptsLetter(char c) const;

private:
    ModelConfig config_;
};

// One entry of the configuration dialog's model list.
struct ModelEntry {
    const char* caption;
    const char* cliName; // the --model value of zelny4-cli
    int kasa;
    std::optional<int> eprom235; // none: left unchanged
};
extern const std::array<ModelEntry, 5> modelEntries;

// The entry that shows a stored configuration; none for an unknown Kasa.
std::optional<std::size_t> modelEntryOf(const ModelConfig& config);

// The notice of the configuration dialog for a selection (none: nothing chosen).
std::string configurationNotice(std::optional<std::size_t> entry, std::optional<bool> deposits);

} // namespace zelny
