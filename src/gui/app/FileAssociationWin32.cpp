#include "gui/app/FileAssociation.h"

#include "app/RegistrySettings.h"

#include <QDir>
#include <QStandardPaths>

namespace zelny {

// The classes go into the registry; the folder plays no part on Windows.
QString userDataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

bool RegisterDocumentType(const QString&, const QString& executablePath) {
    return registerDocumentClass(QDir::toNativeSeparators(executablePath).toStdString());
}

} // namespace zelny
