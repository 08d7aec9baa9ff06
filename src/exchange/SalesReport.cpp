/*
 * Builds a plain-text sales report from the editor's group, code and deposit tables and saves it,
 * optionally reading those tables from the register first. Run works out the sections, checks the
 * target file and reads from the register the tables SourceSections picks. SalesReportText then
 * walks each chosen table into a ReportWriter, which collects CR LF lines. Each section keeps the
 * money values it printed, so its total line adds exactly those rows. When the profile keeps
 * deposits as the codes of groups 9 and 10, those groups and codes are left out of the group and
 * code sections and get a deposit section of their own.
 */
#include "exchange/SalesReport.h"

#include "common/Cp1250.h"
#include "docfile/Document.h"
#include "docfile/FileIo.h"
#include "exchange/RegisterOperations.h"

#include <initializer_list>

namespace zelny {

namespace {

// Appended after every line the writer adds, including the last one, so the report ends with a
// line break.
const std::string kEol = "\r\n";

// Deposits are issued through the codes of group 9 and taken back through
// those of group 10 while the register keeps them as code groups.
constexpr int kIssueGroup = 9;
constexpr int kReturnGroup = 10;

// Called with two kinds of number: a group record's own "Numer" and a code's "Grupa".
bool isDepositGroup(std::int64_t group) {
    return group == kIssueGroup || group == kReturnGroup;
}

// Collects the report in memory; it keeps only a reference to the number format, so that format
// must outlive the writer.
class ReportWriter {
public:
    explicit ReportWriter(const NumberFormat& numbers) : numbers_(numbers) {}

    void line(const std::string& text) { text_ += text + kEol; }
    void row(std::string_view format, std::initializer_list<FormatArg> args) {
        line(formatText(format, args, numbers_));
    }
    // The dashes are as long as the header's length in characters, not bytes, so they match it on
    // screen: "Wartość" counts 7 although its "ś" and "ć" take two bytes each.
    void sectionStart(const std::string& title, const std::string& header) {
        line("");
        line(title);
        line("");
        line(header);
        line(std::string(utf8Length(header), '-'));
    }
    // Moves the text out, so it is meant to be called once, after the last line.
    std::string take() { return std::move(text_); }

private:
    const NumberFormat& numbers_;
    std::string text_;
};

// Money is written rounded on its exact value, as documents write it.
double money(const Currency& c) {
    return c.toHundredths();
}

// The raw units are added first and rounded once, so a total can differ by a cent from adding up
// the rounded values printed above it.
double sum(const std::vector<Currency>& values) {
    Currency total;
    for (const Currency& c : values)
        total.units += c.units;
    return money(total);
}

// Visits every record of the table from the first without repainting it,
// then leaves it on its first record.
template <class Visit> void walk(Table& table, Visit visit) {
    {
        // The guard's scope closes before the final first(), so the move back to the first record
        // happens with the controls enabled again.
        ControlsDisabled quiet(table);
        for (table.first(); !table.eof(); table.next())
            visit(table);
    }
    table.first();
}

void groupsSection(ReportWriter& out, Table& groups, bool depositGroups) {
    out.sectionStart("Grupy",
                     "Nr Nazwa           VAT     Cena   Wartość dz. Ilość dz.  Wartość okr.Ilość okr.");
    std::vector<Currency> daily, periodic;
    walk(groups, [&](Table& t) {
        // In the deposit-groups mode, groups 9 and 10 are left out here because the deposit
        // section reports them.
        if (depositGroups && isDepositGroup(t.asInteger("Numer"))) return;
        daily.push_back(t.asCurrency("LDW"));
        periodic.push_back(t.asCurrency("LOW"));
        out.row("%2d %-16s %1s %9.2f %13.2f %9.3f %13.2f %9.3f",
                {t.asInteger("Numer"), t.text("Nazwa"), t.text("VAT"), money(t.asCurrency("Cena")),
                 money(daily.back()), t.asFloat("LDI"), money(periodic.back()), t.asFloat("LOI")});
    });
    // The underline sits under the two value columns: "%2d %-16s %1s %9.2f " is 2+1+16+1+1+1+9+1 =
    // 32 characters wide, and the 11 spaces cover " %9.3f ".
    out.line(std::string(32, ' ') + std::string(13, '=') + std::string(11, ' ') + std::string(13, '='));
    out.row("                                %13.2f           %13.2f", {sum(daily), sum(periodic)});
}

void codesSection(ReportWriter& out, Table& codes, bool depositGroups) {
    out.sectionStart("Kody", "  Nr Nazwa          Grupa     Cena   Wartość dz. Ilość dz.");
    std::vector<Currency> values;
    walk(codes, [&](Table& t) {
        // A code is left out by its group, not its own number, so all codes of groups 9 and 10 go
        // to the deposit section.
        if (depositGroups && isDepositGroup(t.asInteger("Grupa"))) return;
        values.push_back(t.asCurrency("LDW"));
        out.row("%4d %-16s %2d %9.2f %13.2f %9.3f",
                {t.asInteger("Numer"), t.text("Nazwa"), t.asInteger("Grupa"), money(t.asCurrency("Cena")),
                 money(values.back()), t.asFloat("LDI")});
    });
    // 35 is the width of "%4d %-16s %2d %9.2f ": 4+1+16+1+2+1+9+1.
    out.line(std::string(35, ' ') + std::string(13, '='));
    out.row("                                   %13.2f", {sum(values)});
}

// Used when the model keeps deposits in a table of their own, which has separate issued and
// returned counters.
void depositTableSection(ReportWriter& out, Table& deposits) {
    out.sectionStart("Kaucje", "Nr      Cena  Wartość wyd. Ilość wyd. Wartość zwr. Ilość zwr.");
    std::vector<Currency> issued, returned;
    walk(deposits, [&](Table& t) {
        issued.push_back(t.asCurrency("LDWw"));
        returned.push_back(t.asCurrency("LDWz"));
        out.row("%2d %9.2f %13.2f %9.3f %13.2f %9.3f",
                {t.asInteger("Numer"), money(t.asCurrency("Cena")), money(issued.back()),
                 t.asFloat("LDIw"), money(returned.back()), t.asFloat("LDIz")});
    });
    // 13 is the width of "%2d %9.2f ": 2+1+9+1.
    out.line(std::string(13, ' ') + std::string(13, '=') + std::string(11, ' ') + std::string(13, '='));
    out.row("             %13.2f           %13.2f", {sum(issued), sum(returned)});
}

// Each code of group 9 fills the issued columns and each code of group 10 fills the returned
// columns, with zeros in the other pair. Only the filled side's value goes into its total.
void depositCodesSection(ReportWriter& out, Table& codes) {
    out.sectionStart("Kaucje",
                     "Nr Nazwa                 Cena  Wartość wyd. Ilość wyd. Wartość zwr. Ilość zwr.");
    std::vector<Currency> issued, returned;
    walk(codes, [&](Table& t) {
        const std::int64_t group = t.asInteger("Grupa");
        if (!isDepositGroup(group)) return;
        const Currency value = t.asCurrency("LDW");
        const double quantity = t.asFloat("LDI");
        const bool issue = group == kIssueGroup;
        (issue ? issued : returned).push_back(value);
        out.row("%2d %-16s %9.2f %13.2f %9.3f %13.2f %9.3f",
                {t.asInteger("Numer"), t.text("Nazwa"), money(t.asCurrency("Cena")),
                 issue ? money(value) : 0.0, issue ? quantity : 0.0, issue ? 0.0 : money(value),
                 issue ? 0.0 : quantity});
    });
    // 30 is the width of "%2d %-16s %9.2f ": 2+1+16+1+9+1.
    out.line(std::string(30, ' ') + std::string(13, '=') + std::string(11, ' ') + std::string(13, '='));
    out.row("                              %13.2f           %13.2f", {sum(issued), sum(returned)});
}

} // namespace

ReportSections EffectiveSections(const ReportSections& ticked, const ModelProfile& profile) {
    ReportSections s = ticked;
    s.deposits = ticked.deposits && profile.config().kaucje;
    return s;
}

// Returns a bit set. In the deposit-groups mode the deposits map onto the codes' bit, so ticking
// both codes and deposits still reads the codes only once. For example, deposits alone in that
// mode give SectionCodes.
int SourceSections(const ReportSections& sections, const ModelProfile& profile) {
    int set = 0;
    if (sections.groups) set |= SectionGroups;
    if (sections.codes) set |= SectionCodes;
    if (sections.deposits) set |= profile.DepositGroupsMode ? SectionCodes : SectionDeposits;
    return set;
}

std::string SalesReportText(TDM& dm, const ReportSections& sections, const NumberFormat& numbers,
                            const std::string& startTime, const std::string& endTime) {
    // This one setting decides both which rows the group and code sections skip and which deposit
    // section is written.
    const bool depositGroups = dm.profile().DepositGroupsMode;
    ReportWriter out(numbers);
    out.line("Raport rozpoczęto " + startTime);
    out.line(std::string(79, '-'));
    if (sections.groups) groupsSection(out, dm.MDGrupy, depositGroups);
    if (sections.codes) codesSection(out, dm.MDKody, depositGroups);
    if (sections.deposits) {
        if (depositGroups)
            depositCodesSection(out, dm.MDKody);
        else
            depositTableSection(out, dm.MDKaucje);
    }
    out.line("---");
    out.line("Raport zakończono " + endTime);
    return out.take();
}

// onRegisterRead(true) is sent before any read. Unlock's destructor sends false when the function
// ends, even if a read throws, so the read dialog is not left locked.
void SalesReport::readFromRegister(const ReportSections& sections) {
    // The register's tables replace the editor's, counters included.
    const ReadChoice choice{true, true};
    if (onRegisterRead) onRegisterRead(true);
    struct Unlock {
        const std::function<void(bool)>& notify;
        ~Unlock() {
            if (notify) notify(false);
        }
    } unlock{onRegisterRead};
    const int tables = SourceSections(sections, profile_);
    // Returns the operations object with the reading sink set. Each read below runs on that
    // returned object.
    const auto withSink = [this](auto operations) {
        operations.readingSink = readingSink;
        return operations;
    };
    // The reads run in the order groups, codes, deposits. A throw stops the later ones.
    if (tables & SectionGroups) withSink(GroupOperations(dm_, profile_, dialogs_, files_)).ReadGroups(choice);
    if (tables & SectionCodes) withSink(CodeOperations(dm_, profile_, dialogs_, files_)).ReadCodes(choice);
    if (tables & SectionDeposits)
        withSink(DepositOperations(dm_, profile_, dialogs_, files_)).ReadDeposits(choice);
}

void SalesReport::Run(const std::string& fileName, const ReportSections& ticked, ReportBasis basis) {
    // The start time is taken before any register read, so the report's start line covers the
    // transmission as well.
    const std::string startTime = clock_();
    const ReportSections sections = EffectiveSections(ticked, profile_);
    // Before the register is asked anything: a target that cannot take the
    // report would waste the transmission.
    checkSaveTarget(fileName);
    // With the Editor basis the tables are used exactly as they stand.
    if (basis == ReportBasis::Register) readFromRegister(sections);
    dialogs_.runWithWait("Zapisuję raport ...", [&] {
        // The end time is taken here, inside the wait window, just before the text is built.
        const std::string text = SalesReportText(dm_, sections, numbers_, startTime, clock_());
        writeFileSafely(fileName, toCp1250(text));
    });
}

} // namespace zelny
