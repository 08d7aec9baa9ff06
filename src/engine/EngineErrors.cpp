/*
 * Maps result codes to their messages and keeps a run's single error record. The code table is
 * converted to code page 852 once, on the first lookup, and every message lookup goes through that
 * map; ErrorText then converts to the display page. ErrorRecord holds the current code and whether
 * closing sessions may still run. SetError announces nonzero codes through the run's output, and
 * GetResult turns the record into the run's final result with a length-capped message.
 */
#include "engine/EngineErrors.h"

#include "common/Format.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace zelny {

namespace {

struct Entry {
    std::uint16_t code;
    const char* text; // UTF-8; kept in code page 852 once loaded
};

// Rows are looked up through a std::map, so their order here does not matter, and a code absent
// from these rows falls back to the generic unknown-error message. If a code appeared twice,
// emplace would keep the first row.
constexpr Entry kEntries[] = {
    {0x0000, "Brak błędu"},
    // The register's own error numbers.
    {0x0101, "ECR: Command error"},
    {0x0104, "ECR: FDS size error"},
    {0x0105, "ECR: Data packet size error"},
    {0x0106, "ECR: Unknown text received"},
    {0x0107, "ECR: File type error"},
    {0x0110, "ECR: Undefined file (nieprawidłowy parametr /T)"},
    {0x0111, "ECR: Chcesz przypisać kod lub grupę do nieaktywnej stawki podatkowej"},
    {0x0112, "ECR: W kasie znajduje się już kod lub grupa o nazwie, którą chcesz wysłać"},
    {0x0200, "ECR: Błąd transmisji"},
    {0x0201, "ECR: Line has been disconnected"},
    {0x0202, "ECR: ER off error"},
    {0x0203, "ECR: DR off error (kasa nie zrozumiała końca transmisji)"},
    {0x0204, "ECR: CD off error at receiving sequence"},
    {0x0205, "ECR: CD on error at transmission sequence"},
    {0x0206, "ECR: CD off at transmission sequence"},
    {0x0207, "ECR: Time out or retry over error"},
    {0x0300, "ECR: Transmission protocol error"},
    {0x0401, "ECR: Command error"},
    {0x0402, "ECR: Specified file did not exist (/T)"},
    {0x0403, "ECR: Specified block did not exist"},
    {0x0404, "ECR: Specified record did not exist"},
    {0x0405, "ECR: Plik pełny (za dużo danych)"},
    {0x0406, "ECR: File type error"},
    {0x0407, "ECR: Area over (za dużo danych)"},
    {0x0411, "ECR: Błąd tworzenia/kasowania pliku (srv)"},
    {0x0600, "ECR: Błąd formatu parametru"},
    {0x0601, "ECR: Nieprawidłowa zawartość parametru 1"},
    {0x0602, "ECR: Nieprawidłowa zawartość parametru 2"},
    {0x0603, "ECR: Nieprawidłowa zawartość parametru 3"},
    {0x0604, "ECR: Nieprawidłowa zawartość parametru 4"},
    {0x0605, "ECR: Nieprawidłowa zawartość parametru 5"},
    {0x0611, "ECR: Zły numer joba (/J)"},
    {0x0613, "ECR: Nieprawidłowy zakres (parametr /R)"},
    {0x0622, "ECR: Nieprawidłowy numer pliku"},
    {0x0623, "ECR: Nieprawidłowy zakres (parametr /R)"},
    {0x0701, "ECR: Kasa posiada dane w licznikach (wymaga wykonania raportu zerującego)"},
    // Link.
    {0x1000, "Błąd otwarcia COMa"},
    {0x1001, "Brak łączności lub kasa wyłączona"},
    {0x1002, "Kasa nie odpowiada (zły numer, kasa zajęta lub w trybie paragonu)"},
    // Files.
    {0x1100, "Błąd otwarcia pliku"},
    {0x1101, "Błąd odczytu pliku"},
    {0x1102, "Błąd zapisu"},
    {0x1105, "Plik pusty"},
    {0x1110, "Nieprawidłowe dane w pliku wejściowym"},
    {0x1150, "Nieprawidłowy numer linii"},
    {0x1151, "Za duży numer bloku"},
    {0x1160, "Nieprawidłowy typ danych podany w parametrze /A"},
    // Missing parameters.
    {0x1200, "Brak obowiązkowego parametru /P"},
    {0x1201, "Brak obowiązkowego parametru /X"},
    {0x1202, "Brak obowiązkowego parametru /T"},
    {0x1203, "Brak obowiązkowego parametru /F"},
    {0x1204, "Brak parametru /A"},
    {0x1205, "Brak obowiązkowego parametru /J"},
    {0x1206, "Brak obowiązkowego parametru /M"},
    // Invalid parameters and configuration.
    {0x1300, "Nieprawidłowy numer portu (parametr /P)"},
    {0x1301, "Nieprawidłowy parametr /X"},
    {0x1303, "Nieprawidłowy parametr /F"},
    {0x1304, "Nieprawidłowy parametr /A"},
    {0x1306, "Nieprawidłowy lub pusty parametr /M"},
    {0x1310, "Nieprawidłowy parametr /B"},
    {0x1311, "Nieprawidłowy parametr /Z"},
    {0x1312, "Nieprawidłowy parametr /E"},
    {0x1313, "Nieprawidłowy parametr /L"},
    {0x1314, "Nieprawidłowy parametr /R"},
    {0x1315, "Nieprawidłowy parametr /N"},
    {0x1317, "Nieprawidłowy numer przerwania (parametr /I)"},
    {0x1318, "Nieprawidłowy adres portu (parametr /P)"},
    {0x1319, "Nieprawidlowy numer telefonu (parametr /D)"},
    {0x1320, "Nieprawidłowy parametr /V (wersja kasy)"},
    {0x13A2, "Nieprawidłowy numer kasy (/E)"},
    {0x13A4, "Nieprawidłowy standardowy parametr /A"},
    {0x1404, "Niewystarcząjacy parametr /A"},
    {0x1500, "Parametr /A niezgodny z konfiguracją kasy"},
    {0x1501, "FDS Receive Error"},
    // Register and transmission.
    {0x2000, "Błąd zgłoszony przez kasę"},
    {0x2300, "Błąd transmisji"},
    // Modem.
    {0x3000, "Modem nie odpowiada"},
    {0x3001, "Błąd inicjalizacji modemu"},
    {0x3002, "Modem: ktoś dzwoni"},
    {0x3003, "Modem: brak sygnału odbiorcy (NO CARRIER)"},
    {0x3004, "Modem: błąd komendy"},
    {0x3006, "Modem: brak sygnału (NO DIALTONE)"},
    {0x3007, "Modem: linia zajęta - spróbuj później"},
    {0x3008, "Modem: nikt nie odbiera"},
    // Internal.
    {0x9000, "Brak pamięci"},
    {0x9001, "Can't init send"},
    {0x9002, "Can't init receive"},
    {0x9003, "Błąd inicjalizacji"},
    {0x9004, "Status Initialize Error"},
    {0x9903, "Execute Error"},
    {0x9904, "Status Execute Error"},
    {0x9910, "PutPacketError"},
    {0x9920, "Finish FALSE"},
    {0x9930, "NIL GetText"},
    {0x9931, "PuText Error"},
    {0x9999, "Błąd wewnętrzny programu"},
    // Protocol data.
    {0xE001, "Niespodziewany koniec transmisji (nie wszyskie dane zostały odczyane)"},
    {0xE002, "Niespodziewane dane po ostatnim rekordzie (błąd protokołu)"},
    {0xE003, "Nieprawidłowy pakiet z zawartością pamięci fiskalnej"},
    // End of run.
    {0xFFF1, "Transmisja przerwana przez użytkownika"},
    {0xFFFF, "Brak transmisji"},
};

// Built on the first call and kept for the program's life; C++ initializes the static once even
// with concurrent callers, so each text passes through engineText a single time.
const std::map<std::uint16_t, std::string>& table() {
    static const std::map<std::uint16_t, std::string> loaded = [] {
        std::map<std::uint16_t, std::string> m;
        for (const Entry& e : kEntries)
            m.emplace(e.code, engineText(e.text));
        return m;
    }();
    return loaded;
}

} // namespace

// Returns a copy in code page 852: 0x0404 finds its row, while a code with no row gets the
// fallback text, converted anew on each call.
std::string EngineErrorText(std::uint16_t code) {
    const auto& t = table();
    const auto it = t.find(code);
    return it != t.end() ? it->second : engineText("Nieznany błąd");
}

// Two steps: the 852 text from the table, then the display page's map from pages.
std::string ErrorText(std::uint16_t code, const CodePages& pages) {
    return pages.EngineToPc(EngineErrorText(code));
}

// Counts distinct codes, the 0x0000 row included.
std::size_t ErrorTextCount() {
    return table().size();
}

// Also re-allows closing sessions, so a cleared record never blocks them.
void ErrorRecord::ClearError() {
    code_ = 0;
    closingAllowed_ = true;
}

// The previous code and flag are overwritten, not merged: a later SetError of 0x2300 hides an
// earlier 0x1001.
void ErrorRecord::SetError(std::uint16_t code, bool closingAllowed) {
    code_ = code;
    closingAllowed_ = closingAllowed;
    // Code 0 is recorded silently; the announced text is the code page 852 message, which ShowLine
    // converts for the display.
    if (code != 0 && !output_.Quiet())
        output_.ShowLine(formatText("-= %04x %s =-", {static_cast<unsigned>(code), EngineErrorText(code)},
                                    NumberFormat::plain(), WidthUnit::Bytes));
}

EngineResult ErrorRecord::GetResult(std::size_t maxLength) const {
    // With no error the result is the default one: failed false, code 0, empty message.
    if (code_ == 0) return {};
    // The message is built at call time, so it follows the code page the output holds when
    // GetResult runs, not when SetError ran.
    std::string message = ErrorText(code_, output_.pages());
    // Truncation counts bytes: with maxLength 255 a 300-byte message keeps its first 255, and
    // maxLength 0 leaves it empty.
    message.resize(std::min(message.size(), maxLength));
    return {true, code_, message};
}

} // namespace zelny
