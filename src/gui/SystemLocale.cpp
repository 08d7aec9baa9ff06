/*
 * Reads the system locale's decimal separator, thousands separator and currency placement into a
 * NumberFormat, and installs Qt's Polish translation of its own texts when that translation can be
 * loaded.
 */
#include "gui/SystemLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zelny {

NumberFormat systemNumberFormat() {
    const QLocale locale = QLocale::system();
    NumberFormat nf;
    const QString point = locale.decimalPoint();
    // A separator that is several characters long or not ASCII falls back to '.'.
    nf.decimalSeparator = point.size() == 1 && point.at(0).unicode() < 128 ? point.at(0).toLatin1() : '.';
    nf.thousandsSeparator = locale.groupSeparator().toStdString();
    nf.currencySymbol = locale.currencySymbol().toStdString();
    // Where the symbol goes: look at how the locale writes an amount.
    const QString sample = locale.toCurrencyString(1.0);
    // An amount written as "$1.00" gives true; one written as "1,00 zł" gives false.
    nf.symbolBefore = !nf.currencySymbol.empty() && sample.startsWith(locale.currencySymbol());
    // A space or no-break space anywhere in the sample counts.
    nf.spaceBeforeSymbol = sample.contains(' ') || sample.contains(QChar(0x00A0));
    return nf;
}

void installPolishQtTexts() {
    // The translator is owned by the application object, and deleted at once if loading fails.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Polish, QLocale::Poland), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace zelny
