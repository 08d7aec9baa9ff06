#pragma once
// The sales report: groups, codes and deposits with their prices and sales
// counters as a plain text file, made from the editor tables, optionally
// after reading them from the register with counters.
#include "data/ModelProfile.h"
#include "data/TDM.h"
#include "common/Dialogs.h"
#include "common/Format.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/ReadingSink.h"

#include <functional>
#include <string>

namespace zelny {

// The ticks of the reports window.
struct ReportSections {
    bool groups = true;   // "Grup"
    bool codes = true;    // "Kodów"
    bool deposits = true; // "Kaucji"

    bool any() const { return groups || codes || deposits; }
};

// Where the data come from; the values are those of the stored setting.
enum class ReportBasis { Register = 0, Editor = 1 };

// The current date and time as the user's locale writes them.
using ClockText = std::function<std::string()>;

// The sections actually written: deposits only while deposits are handled.
ReportSections EffectiveSections(const ReportSections& ticked, const ModelProfile& profile);

// The tables (section bits) a report of these sections is made from: the
// deposits of a model that keeps them as the codes of groups 9 and 10 come
// from the codes.
int SourceSections(const ReportSections& sections, const ModelProfile& profile);

// The report (UTF-8, CR LF line ends) of the given sections from the
// editor tables; each table is left on its first row.
std::string SalesReportText(TDM& dm, const ReportSections& sections, const NumberFormat& numbers,
                            const std::string& startTime, const std::string& endTime);

class SalesReport {
public:
    SalesReport(TDM& dm, const ModelProfile& profile, Dialogs& dialogs, ExchangeFileNames files,
                NumberFormat numbers, ClockText clock)
        : dm_(dm), profile_(profile), dialogs_(dialogs), files_(std::move(files)), numbers_(numbers),
          clock_(std::move(clock)) {}

    // Reads the tables the chosen sections are made from from the register
    // first when asked to (after checking the report's target), then
    // writes the report into fileName (code page 1250) behind the wait
    // window. A failure has been shown when ESilentAbort comes out; the
    // tables read before it stay in the editor.
    void Run(const std::string& fileName, const ReportSections& ticked, ReportBasis basis);

    // Called around the reads from the register, so that the read dialog
    // can show its two ticks set and locked meanwhile.
    std::function<void(bool reading)> onRegisterRead;
    // Given the tables read from the register (the sales history); none: kept nowhere.
    ReadingSink* readingSink = nullptr;

private:
    void readFromRegister(const ReportSections& sections);

    TDM& dm_;
    const ModelProfile& profile_;
    Dialogs& dialogs_;
    ExchangeFileNames files_;
    NumberFormat numbers_;
    ClockText clock_;
};

} // namespace zelny
