/*
 * Applies a chosen register model. Accept clears the caller's first-run flag through the held
 * reference and changes the profile. ApplyConfiguration then calls every follower in the order
 * they were added, before emptying the three editor tables.
 */
#include "app/Configuration.h"

#include "data/ModelProfile.h"
#include "data/TDM.h"

namespace zelny {

Configuration::Configuration(ModelProfile& profile, TDM& dm, bool& firstRun)
    : profile_(profile), dm_(dm), firstRun_(firstRun) {}

void Configuration::Accept(int kind, bool deposits, int version) {
    firstRun_ = false;
    profile_.ApplyModel(kind, deposits, version);
    ApplyConfiguration();
}

void Configuration::ApplyConfiguration() {
    for (const auto& follower : followers_)
        follower(profile_);
    dm_.MDKody.clear();
    dm_.MDGrupy.clear();
    dm_.MDKaucje.clear();
    dm_.Modified = true;
}

void Configuration::addFollower(std::function<void(const ModelProfile&)> follower) {
    followers_.push_back(std::move(follower));
}

} // namespace zelny
