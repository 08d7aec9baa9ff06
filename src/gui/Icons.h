#pragma once
// The program's images, drawn rather than shipped so that they scale and
// need no resource files.
#include <QIcon>

namespace zelny {

enum class IconKind {
    Open,
    Save,
    Reports,
    History,
    Groups,
    Codes,
    Deposits,
    About,
    Settings,
    Configuration,
    Connect,
    Disconnect,
    Modem,
    Read,
    Send,
    Program,
};

QIcon programIcon(IconKind kind);

// The program's own icon as PNG data, for the desktop's file association.
QByteArray programIconPng(int size);

} // namespace zelny
