/*
 * Lets the person pick report sections (groups, codes, deposits) and the data basis, then writes
 * the report through SalesReport into a chosen file and offers to open it. The constructor builds
 * the widgets, wires updateState to every change of ticks or basis, and restores the stored basis
 * index; the destructor writes it back through the referenced int. execute() gets a file from the
 * replaceable chooseFile and disables the window while report_.Run works, with busy_ blocking
 * closes meanwhile. While the report reads from the register, the read dialog's two ticks are
 * forced on and locked.
 */
#include "gui/exchange/TFormRaporty.h"

#include "gui/app/TFormOdczyt.h"
#include "gui/app/WindowPlacement.h"
#include "common/Format.h"
#include "gui/QtDialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace zelny {

namespace {

const char* const kSection = "FormRaporty";
// The values are the row numbers of the three list items the constructor adds in this same order;
// ticked() and followProfile() index CLBRaportZ with them.
enum Item { ItemGroups, ItemCodes, ItemDeposits };

// The system locale's short date, a space, then the 24-hour time such as 14:05:09; passed to
// report_ as a function rather than as a fixed string.
std::string localDateTime() {
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    return (locale.toString(now.date(), QLocale::ShortFormat) + ' ' + now.time().toString("HH:mm:ss"))
        .toStdString();
}

} // namespace

TFormRaporty::TFormRaporty(TDM& dm, const ModelProfile& profile, Dialogs& dialogs,
                           const ExchangeFileNames& files, NumberFormat numbers, TFormOdczyt& readDialog,
                           int& basisSetting, QString iniFile, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), dialogs_(dialogs),
      readDialog_(readDialog), basisSetting_(basisSetting), iniFile_(std::move(iniFile)),
      report_(dm, profile, dialogs, files, numbers, localDateTime) {
    setObjectName("FormRaporty");
    setWindowTitle("Raporty");

    Label1 = new QLabel("Raport z", this);
    Label1->setObjectName("Label1");
    CLBRaportZ = new QListWidget(this);
    CLBRaportZ->setObjectName("CLBRaportZ");
    // Every section starts ticked, so Wykonaj is usable on first show as soon as a basis is
    // chosen.
    for (const char* caption : {"Grup", "Kodów", "Kaucji"}) {
        auto* item = new QListWidgetItem(caption, CLBRaportZ);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Checked);
    }
    // Exactly three rows plus the frame on both sides and a small margin, so the three items fit
    // without scrolling.
    CLBRaportZ->setFixedHeight(CLBRaportZ->sizeHintForRow(0) * 3 + 2 * CLBRaportZ->frameWidth() + 4);
    Label1->setBuddy(CLBRaportZ);

    Label2 = new QLabel("wykonaj na podstawie", this);
    Label2->setObjectName("Label2");
    CBNaPodstDanych = new QComboBox(this);
    CBNaPodstDanych->setObjectName("CBNaPodstDanych");
    CBNaPodstDanych->addItems({"danych odczytanych z kasy", "danych z edytora"});
    Label2->setBuddy(CBNaPodstDanych);

    LbWarning = new QLabel("Przed odczytem danych z kasy wszystkie dane w edytorze zostaną skasowane.", this);
    LbWarning->setObjectName("LbWarning");
    LbWarning->setWordWrap(true);
    LbWarning->setStyleSheet("QLabel { color: #c00000; }");
    LbWarning->hide();
    // The hidden warning keeps its room, so the window does not jump.
    QSizePolicy keepRoom = LbWarning->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    LbWarning->setSizePolicy(keepRoom);

    BBWykonaj = new QPushButton("Wykonaj", this);
    BBWykonaj->setObjectName("BBWykonaj");
    BBWykonaj->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(CLBRaportZ);
    layout->addSpacing(6);
    layout->addWidget(Label2);
    layout->addWidget(CBNaPodstDanych);
    layout->addWidget(LbWarning);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBWykonaj);
    layout->addLayout(buttons);
    // At least 340 pixels wide; with SetFixedSize the height then follows the layout, including
    // the room kept by the hidden warning.
    setFixedWidth(sizeHint().width() < 340 ? 340 : sizeHint().width());
    layout->setSizeConstraint(QLayout::SetFixedSize);

    chooseFile = [this] { return askForFile(); };
    openFile = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // With reading true both ticks are set and disabled; with false they are only enabled again
    // and keep whatever check state they have.
    report_.onRegisterRead = [this](bool reading) {
        // The reads show the read dialog's two ticks set and locked.
        for (QCheckBox* box : {readDialog_.CBUsunPrzedTransmisja, readDialog_.CBZLicznikami}) {
            if (reading) box->setChecked(true);
            box->setEnabled(!reading);
        }
    };

    connect(CLBRaportZ, &QListWidget::itemChanged, this, &TFormRaporty::updateState);
    connect(CBNaPodstDanych, &QComboBox::currentIndexChanged, this, &TFormRaporty::updateState);
    connect(BBWykonaj, &QPushButton::clicked, this, &TFormRaporty::execute);

    const int stored = basisSetting_;
    // A stored index outside the combo's range, e.g. 5 with two entries, leaves no basis chosen
    // (-1), which keeps Wykonaj disabled until one is picked.
    CBNaPodstDanych->setCurrentIndex(stored >= 0 && stored < CBNaPodstDanych->count() ? stored : -1);
    updateState();
}

TFormRaporty::~TFormRaporty() {
    // Written back only on destruction; -1 is stored when no basis is chosen.
    basisSetting_ = CBNaPodstDanych->currentIndex();
}

void TFormRaporty::followProfile(const ModelProfile& profile) {
    QListWidgetItem* deposits = CLBRaportZ->item(ItemDeposits);
    const bool handled = profile.config().kaucje;
    // Without deposits the item is greyed out and also unticked, so ticked() cannot report it.
    deposits->setFlags(handled ? deposits->flags() | Qt::ItemIsEnabled
                               : deposits->flags() & ~Qt::ItemIsEnabled);
    if (!handled) deposits->setCheckState(Qt::Unchecked);
    updateState();
}

ReportSections TFormRaporty::ticked() const {
    const auto on = [this](Item i) { return CLBRaportZ->item(i)->checkState() == Qt::Checked; };
    return {on(ItemGroups), on(ItemCodes), on(ItemDeposits)};
}

void TFormRaporty::updateState() {
    // Whenever the register's data are the basis, the opening one included:
    // the read replaces what the editors hold.
    LbWarning->setVisible(CBNaPodstDanych->currentIndex() == int(ReportBasis::Register));
    // Needs at least one ticked section and a chosen basis.
    BBWykonaj->setEnabled(ticked().any() && CBNaPodstDanych->currentIndex() >= 0);
}

QString TFormRaporty::askForFile() {
    QFileDialog dialog(this, "W jakim pliku mam zapisać raport ?");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({"Pliki tekstowe (*.txt)", "Wszystkie pliki (*.*)"});
    dialog.setDefaultSuffix("txt");
    // Repeats until the person cancels or picks a file that does not exist yet or is writable; an
    // existing read-only file gives a warning and the dialog opens again.
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString file = dialog.selectedFiles().constFirst();
        const QFileInfo info(file);
        if (!info.exists() || info.isWritable()) return file;
        dialogs_.tell(formatText("Plik \"%s\" jest tylko do odczytu.\r\nWybierz inny plik.",
                                 {QDir::toNativeSeparators(file).toStdString()}),
                      Severity::Warning);
    }
    return {};
}

void TFormRaporty::execute() {
    // An empty name means the choice was cancelled, so nothing runs.
    const QString file = chooseFile();
    if (file.isEmpty()) return;
    // busy_ makes closeEvent ignore close requests while the window is disabled during the run.
    busy_ = true;
    setEnabled(false);
    bool written = false;
    // written is set only when Run returns without throwing, so the offer to view the report
    // follows only a finished report.
    runCommand(dialogs_, [&] {
        // The combo index is cast straight to ReportBasis, so the combo's entry order must match
        // that enum, as updateState's check against Register also assumes.
        report_.Run(file.toStdString(), ticked(), ReportBasis(CBNaPodstDanych->currentIndex()));
        written = true;
    });
    setEnabled(true);
    busy_ = false;
    if (written &&
        dialogs_.ask("Czy chcesz podglądnąć raport ?", Severity::Confirmation) == Dialogs::Answer::Yes)
        openFile(QUrl::fromLocalFile(file));
}

void TFormRaporty::closeEvent(QCloseEvent* event) {
    if (busy_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFormRaporty::showEvent(QShowEvent* event) {
    // Only on the first show: centre on the screen, then apply the stored placement from the INI
    // file, which comes later and so takes priority over the centring.
    if (!placed_) {
        placed_ = true;
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
        restorePlacement(*this, iniFile_, kSection);
    }
    QDialog::showEvent(event);
}

void TFormRaporty::hideEvent(QHideEvent* event) {
    // Saved on every hide, so the INI file holds the last place the window had.
    savePlacement(*this, iniFile_, kSection);
    QDialog::hideEvent(event);
}

} // namespace zelny
