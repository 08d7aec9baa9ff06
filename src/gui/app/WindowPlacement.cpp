#include "gui/app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace zelny {

Qt::WindowStates restorePlacement(QWidget& window, const QString& iniFile, const QString& section) {
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(section);
    bool okLeft = false, okTop = false;
    const int left = ini.value("Left").toInt(&okLeft);
    const int top = ini.value("Top").toInt(&okTop);
    const int state = ini.value("State", 0).toInt();
    if (okLeft && okTop) {
        // A place remembered from a screen that is no longer there is not used.
        const QRect wanted(QPoint(left, top), window.size());
        for (const QScreen* screen : QGuiApplication::screens()) {
            if (screen->availableGeometry().intersects(wanted.adjusted(0, 0, 0, -wanted.height() + 20))) {
                window.move(left, top);
                break;
            }
        }
    }
    if (state == 1) return Qt::WindowMinimized;
    if (state == 2) return Qt::WindowMaximized;
    return Qt::WindowNoState;
}

void savePlacement(const QWidget& window, const QString& iniFile, const QString& section) {
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(section);
    const QRect normal =
        window.isMaximized() || window.isMinimized() ? window.normalGeometry() : window.geometry();
    const QPoint frame = window.pos();
    ini.setValue("Left", window.isMaximized() || window.isMinimized() ? normal.left() : frame.x());
    ini.setValue("Top", window.isMaximized() || window.isMinimized() ? normal.top() : frame.y());
    ini.setValue("Width", normal.width());
    ini.setValue("Height", normal.height());
    ini.setValue("State", window.isMinimized() ? 1 : window.isMaximized() ? 2 : 0);
}

} // namespace zelny
