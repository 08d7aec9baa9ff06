// The sales history of a build without SQLite (the Windows build): opening
// the database refuses with a message, so nothing is read or archived as if
// it had been kept.
#include "common/Errors.h"
#include "common/UserFolders.h"
#include "history/HistoryStore.h"

namespace zelny {

std::string defaultHistoryPath() {
    return (programDataFolder() / "historia.sqlite").string();
}

std::unique_ptr<HistoryStore> openHistoryStore(const std::string&) {
    throw EZelnyError("Historia sprzedaży jest niedostępna w tej wersji dla Windows.");
}

} // namespace zelny
