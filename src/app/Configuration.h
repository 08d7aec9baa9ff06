#pragma once
// Applying a register model: the profile, the editor tables and the windows
// that follow the profile.
#include <functional>
#include <vector>

namespace zelny {

class ModelProfile;
class TDM;

class Configuration {
public:
    Configuration(ModelProfile& profile, TDM& dm, bool& firstRun);

    // The configuration dialog's OK: the first run is over, the chosen model
    // is applied and ApplyConfiguration runs.
    void Accept(int kind, bool deposits, int version);

    // Brings the windows in line with the profile (each registered follower
    // is told), empties the three editor tables and sets Modified.
    void ApplyConfiguration();

    // A window that shows or hides parts of itself by the profile.
    void addFollower(std::function<void(const ModelProfile&)> follower);

    ModelProfile& profile() { return profile_; }
    bool firstRun() const { return firstRun_; }

private:
    ModelProfile& profile_;
    TDM& dm_;
    bool& firstRun_;
    std::vector<std::function<void(const ModelProfile&)>> followers_;
};

} // namespace zelny
