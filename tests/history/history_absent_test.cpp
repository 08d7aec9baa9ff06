// The Windows build has no SQLite: the history refuses to open, with a
// message, instead of running without keeping anything.
#include "common/Errors.h"
#include "history/HistoryStore.h"

#include <gtest/gtest.h>

namespace zelny {

TEST(HistoryAbsent, OpeningTheHistoryIsRefusedWithAMessage) {
    try {
        openHistoryStore(defaultHistoryPath());
        FAIL() << "the history opened";
    } catch (const EZelnyError& e) {
        EXPECT_STREQ(e.what(), "Historia sprzedaży jest niedostępna w tej wersji dla Windows.");
    }
}

} // namespace zelny
