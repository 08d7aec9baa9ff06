/*
 * Keeps ten configuration values in a QSettings store under group "1.0": the registry on Windows,
 * an INI file elsewhere. load checks that the store can be read and type-checks every value. It
 * then fills values and firstRun, and writes defaults back when any value is missing. save writes
 * every value from memory, creates the INI file's folder first, and turns a failed sync into
 * EZelnyError. Integers may be stored as numbers or as text, and any other stored type raises
 * EZelnyError naming the value and the store.
 */
#include "gui/SettingsStore.h"

#include "common/Errors.h"
#include "common/Format.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <optional>

namespace zelny {

namespace {

// load and save both open this group, so they read and write the same keys.
constexpr const char* Group = "1.0";

std::string text(const QString& s) {
    return s.toStdString();
}

// The message breaks lines with "\r", like the program's other texts.
[[noreturn]] void wrongType(const QString& location, const char* name, const char* expected) {
    throw EZelnyError(
        formatText("Wartość \"%s\" w ustawieniach programu ma niepoprawny typ (oczekiwano: %s).\r"
                   "Ustawienia: %s",
                   {name, expected, text(location)}));
}

// A stored integer, or nothing when the value is missing.
std::optional<int> readInt(const QSettings& s, const QString& location, const char* name) {
    if (!s.contains(name)) return std::nullopt;
    const QVariant v = s.value(name);
    bool ok = false;
    int result = 0;
    switch (v.typeId()) {
    case QMetaType::QString:
        // Text is trimmed and parsed as decimal: "  42 " gives 42, and "4x" fails and raises.
        result = v.toString().trimmed().toInt(&ok, 10);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const qlonglong n = v.toLongLong(&ok);
        // A number outside 32-bit range, such as 3000000000, is refused here rather than silently
        // truncated by the cast below.
        ok = ok && n >= INT32_MIN && n <= INT32_MAX;
        result = static_cast<int>(n);
        break;
    }
    // Any other stored type, such as a double or a bool, leaves ok false and is rejected.
    default:
        break;
    }
    if (!ok) wrongType(location, name, "liczba całkowita");
    return result;
}

std::optional<std::string> readString(const QSettings& s, const QString& location, const char* name) {
    if (!s.contains(name)) return std::nullopt;
    const QVariant v = s.value(name);
    // Only a string is accepted, so a number stored under "portname" raises.
    if (v.typeId() != QMetaType::QString) wrongType(location, name, "tekst");
    return text(v.toString());
}

void writeAll(QSettings& s, const StoredSettings& v) {
    s.setValue("Kasa", v.kasa);
    s.setValue("Eprom235", v.eprom235);
    // The flag is stored as 1 or 0 so that readInt reads it back; readInt would reject a stored
    // bool.
    s.setValue("Kaucje", v.kaucje ? 1 : 0);
    s.setValue("RaportNaPodst", v.raportNaPodst);
    s.setValue("portname", QString::fromStdString(v.portName));
    s.setValue("baud", v.baud);
    s.setValue("wToECR", v.wToECR);
    s.setValue("wFromECR", v.wFromECR);
    s.setValue("wToZTX", v.wToZTX);
    s.setValue("wFromZTX", v.wFromZTX);
}

// A file that cannot be parsed is reported as damaged.
void checkReadable(const QSettings& s, const QString& location) {
    if (s.status() == QSettings::FormatError)
        throw EZelnyError(formatText("Plik ustawień programu \"%s\" jest uszkodzony.", {text(location)}));
    const QFileInfo info(location);
    // Without this, an existing INI file that cannot be read would appear empty, and load would
    // take every default and mark a first run.
    if (s.format() == QSettings::IniFormat && info.exists() && !info.isReadable())
        throw EZelnyError(formatText("Nie mogę odczytać pliku ustawień programu \"%s\".", {text(location)}));
}

} // namespace

SettingsStore::SettingsStore(QString location, QSettings::Format format)
    : location_(std::move(location)), format_(format) {}

SettingsStore SettingsStore::platformDefault() {
#ifdef Q_OS_WIN
    return SettingsStore("HKEY_LOCAL_MACHINE\\Software\\KWOR S.C.\\Zelny 4", QSettings::NativeFormat);
#else
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return SettingsStore(config + "/KWOR S.C./Zelny 4.conf", QSettings::IniFormat);
#endif
}

// On Windows the file lies in the application's configuration folder; elsewhere it lies beside the
// settings file.
QString SettingsStore::placementFile() const {
#ifdef Q_OS_WIN
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/Zelny4.INI";
#else
    return QFileInfo(location_).absolutePath() + "/Zelny4.INI";
#endif
}

void SettingsStore::load() {
    QSettings s(location_, format_);
    checkReadable(s, location_);
    s.beginGroup(Group);

    // Every value is checked before anything is written, so a store that
    // holds a wrong value is left exactly as it was.
    const StoredSettings defaults;
    // v starts with the defaults and is filled below from the checked values.
    StoredSettings v;
    const auto kasa = readInt(s, location_, "Kasa");
    const auto eprom = readInt(s, location_, "Eprom235");
    const auto kaucje = readInt(s, location_, "Kaucje");
    const auto raport = readInt(s, location_, "RaportNaPodst");
    const auto port = readString(s, location_, "portname");
    const auto baud = readInt(s, location_, "baud");
    const auto toEcr = readInt(s, location_, "wToECR");
    const auto fromEcr = readInt(s, location_, "wFromECR");
    const auto toZtx = readInt(s, location_, "wToZTX");
    const auto fromZtx = readInt(s, location_, "wFromZTX");

    v.kasa = kasa.value_or(defaults.kasa);
    v.eprom235 = eprom.value_or(defaults.eprom235);
    // Any nonzero value means true, so a stored 2 reads as true.
    v.kaucje = kaucje ? *kaucje != 0 : defaults.kaucje;
    v.raportNaPodst = raport.value_or(defaults.raportNaPodst);
    v.portName = port.value_or(defaults.portName);
    v.baud = baud.value_or(defaults.baud);
    v.wToECR = toEcr.value_or(defaults.wToECR);
    v.wFromECR = fromEcr.value_or(defaults.wFromECR);
    v.wToZTX = toZtx.value_or(defaults.wToZTX);
    v.wFromZTX = fromZtx.value_or(defaults.wFromZTX);

    // Only a missing "Kasa" marks the first run; other missing values just take their defaults.
    firstRun = !kasa.has_value();
    values = v;

    if (!kasa || !eprom || !kaucje || !raport || !port || !baud || !toEcr || !fromEcr || !toZtx || !fromZtx) {
        // Missing values get their defaults now; a store that cannot be
        // written does not stop the start, saving at the end reports it.
        writeAll(s, v);
        s.sync();
    }
}

void SettingsStore::save() const {
    // Only the INI file has a folder to create; the registry store does not.
    if (format_ == QSettings::IniFormat) QDir().mkpath(QFileInfo(location_).absolutePath());
    QSettings s(location_, format_);
    s.beginGroup(Group);
    writeAll(s, values);
    s.endGroup();
    s.sync();
    // sync flushes the writes, and its status shows whether they reached the store.
    if (s.status() != QSettings::NoError)
        throw EZelnyError(formatText(
            "Nie mogę zapisać ustawień programu w \"%s\".\rZmiany konfiguracji z tej sesji nie zostały "
            "zachowane.",
            {text(location_)}));
}

} // namespace zelny
