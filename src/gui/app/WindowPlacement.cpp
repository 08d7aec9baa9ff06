/*
 * Saves and restores a window's place and state through QSettings in INI format, one group per
 * window. Before a stored place is used, it is checked against the current screens.
 * restorePlacement only moves the window and reports the state to show. savePlacement stores the
 * normal geometry, so a maximised or minimised window comes back at its earlier normal place.
 */
#include "gui/app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <algorithm>

namespace zelny {

QPoint placedPosition(const QRect& stored, const QList<QRect>& available, const QRect& primary) {
    // Example: an 800 wide frame at (1900, 10), on one 1920 by 1040 area at the origin, overlaps
    // only 20 pixels in width. That is less than min(100, 800), so the window is centred.
    const QRect title(stored.topLeft(), QSize(stored.width(), 30));
    const int wide = std::min(100, stored.width());
    // Each screen is tested on its own, so a title split across two screens counts only the part
    // on one of them.
    for (const QRect& area : available) {
        const QRect seen = area.intersected(title);
        if (seen.width() >= wide && seen.height() >= title.height()) return stored.topLeft();
    }
    return primary.topLeft() +
           QPoint((primary.width() - stored.width()) / 2, (primary.height() - stored.height()) / 2);
}

Qt::WindowStates restorePlacement(QWidget& window, const QString& iniFile, const QString& section) {
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(section);
    bool okLeft = false, okTop = false;
    const int left = ini.value("Left").toInt(&okLeft);
    const int top = ini.value("Top").toInt(&okTop);
    // A missing State reads as 0, which is the normal state.
    const int state = ini.value("State", 0).toInt();
    const QScreen* primary = QGuiApplication::primaryScreen();
    // If Left or Top is missing, or there is no primary screen, the window stays where it is.
    if (okLeft && okTop && primary) {
        // A place remembered from a screen that is gone or smaller now (a
        // laptop off its docking station) is not used.
        QList<QRect> available;
        for (const QScreen* screen : QGuiApplication::screens())
            available << screen->availableGeometry();
        window.move(placedPosition(QRect(QPoint(left, top), window.frameGeometry().size()), available,
                                   primary->availableGeometry()));
    }
    if (state == 1) return Qt::WindowMinimized;
    if (state == 2) return Qt::WindowMaximized;
    return Qt::WindowNoState;
}

void savePlacement(const QWidget& window, const QString& iniFile, const QString& section) {
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(section);
    // While maximised or minimised, geometry() is not the restore size, so normalGeometry() is
    // stored.
    const QRect normal =
        window.isMaximized() || window.isMinimized() ? window.normalGeometry() : window.geometry();
    // pos() includes the frame, matching frameGeometry() used when restoring.
    const QPoint frame = window.pos();
    ini.setValue("Left", window.isMaximized() || window.isMinimized() ? normal.left() : frame.x());
    ini.setValue("Top", window.isMaximized() || window.isMinimized() ? normal.top() : frame.y());
    ini.setValue("Width", normal.width());
    ini.setValue("Height", normal.height());
    ini.setValue("State", window.isMinimized() ? 1 : window.isMaximized() ? 2 : 0);
}

} // namespace zelny
