#pragma once
// Window position and state kept in "Zelny4.INI", one section per window.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

namespace zelny {

// Where a window goes whose stored frame is `stored`: there, when enough of
// its title area (100 by 30 pixels) lies on one of the screens' available
// areas, so that it can be grabbed and moved; else centred on `primary`.
QPoint placedPosition(const QRect& stored, const QList<QRect>& available, const QRect& primary);

// Moves the window to its stored place (by placedPosition) and returns
// whether it is to be shown minimised or maximised: the caller shows it
// accordingly.
Qt::WindowStates restorePlacement(QWidget& window, const QString& iniFile, const QString& section);
void savePlacement(const QWidget& window, const QString& iniFile, const QString& section);

} // namespace zelny
