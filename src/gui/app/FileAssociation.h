#pragma once
// The desktop's association of ".ZTX" documents with the program: a MIME
// type "Plik Zelny 4" for *.ztx, the program's desktop entry opening it, and
// the program's icon, in the user's data folder (XDG_DATA_HOME); on Windows
// the document class among the user's file classes in the registry.
#include <QString>

namespace zelny {

// Writes the files (keys) that are missing or differ. Returns false when one could
// not be written; the program works on without the association.
bool RegisterDocumentType(const QString& dataHome, const QString& executablePath);

// The user's data folder: XDG_DATA_HOME, else ~/.local/share.
QString userDataHome();

} // namespace zelny
