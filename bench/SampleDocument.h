#pragma once
// The document most benchmarks measure: 30 groups and 3500 codes, as a shop
// with a full register keeps them.
#include "data/TDM.h"

#include <string>

namespace zelny::bench {

inline void fillSampleDocument(TDM& dm, int groups = 30, int codes = 3500) {
    for (int g = 1; g <= groups; ++g) {
        dm.MDGrupy.append();
        dm.MDGrupy.setInteger("Numer", g);
        dm.MDGrupy.setString("Nazwa", "GRUPA " + std::to_string(g));
        dm.MDGrupy.post();
    }
    for (int n = 1; n <= codes; ++n) {
        dm.MDKody.append();
        dm.MDKody.setInteger("Numer", n);
        dm.MDKody.setString("Nazwa", "Kod nr " + std::to_string(n));
        dm.MDKody.setInteger("Grupa", n % 30 + 1);
        dm.MDKody.setText("Cena", std::to_string(n) + ",99");
        dm.MDKody.post();
    }
}

} // namespace zelny::bench
