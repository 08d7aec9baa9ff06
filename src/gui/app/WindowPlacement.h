#pragma once
// Window position and state kept in "Zelny4.INI", one section per window.
#include <QString>

class QWidget;

namespace zelny {

// Moves the window to its stored place (when that place is on a screen) and
// returns whether it is to be shown minimised or maximised: the caller shows
// it accordingly.
Qt::WindowStates restorePlacement(QWidget& window, const QString& iniFile, const QString& section);
void savePlacement(const QWidget& window, const QString& iniFile, const QString& section);

} // namespace zelny
