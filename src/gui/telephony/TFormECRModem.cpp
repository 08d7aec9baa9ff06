/*
 * A two-page wizard that programs an external modem through a serial port of this computer. The
 * TSInfo page collects a port name and one of four speeds. RGBaudClick keeps speed_ and the
 * enabled state of Dalej in step with those choices. BBNextClick opens the port as a TSimpleCOMM,
 * switches to TSProgram and runs ProgramRegisterModem, which writes each line into Memo. comm_ is
 * reset after every programming attempt, on each non-spontaneous show and in done, so the port
 * does not stay open once the dialog closes. Wstecz starts disabled, and this code never enables
 * it.
 */
#include "gui/telephony/TFormECRModem.h"

#include "common/Dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zelny {

namespace {

// Speeds in radio button order; a button's id is its index here, so id 2 means 9600.
constexpr int kSpeeds[4] = {2400, 4800, 9600, 19200};

// Makes a heading label in bold at 1.2 times the label's current point size.
QLabel* title(const char* text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    return label;
}

} // namespace

TFormECRModem::TFormECRModem(Dialogs& dialogs, TSimpleCOMM::PortMaker makePort, Clock& clock, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), makePort_(std::move(makePort)), clock_(clock) {
    setObjectName("FormECRModem");
    setWindowTitle("Programowanie modemu kasy");

    pages = new QStackedWidget(this);
    TSInfo = new QWidget(pages);
    TSInfo->setObjectName("TSInfo");
    auto* info = new QVBoxLayout(TSInfo);
    info->addWidget(title("Podłączenie modemu do komputera", TSInfo));
    info->addWidget(new QLabel("1. Podłącz modem zewnętrzny do portu szeregowego (COM) komputera.\n"
                               "2. Podłącz zasilanie do modemu.\n"
                               "3. Włącz modem.\n"
                               "4. Podaj nazwę portu szeregowego, do którego podłączyłeś modem.",
                               TSInfo));
    auto* portRow = new QHBoxLayout;
    auto* portLabel = new QLabel("&Nazwa portu: ", TSInfo);
    EdPort = new QLineEdit("COM2", TSInfo);
    EdPort->setObjectName("EdPort");
    EdPort->setMaxLength(40);
    portLabel->setBuddy(EdPort);
    portRow->addSpacing(16);
    portRow->addWidget(portLabel);
    portRow->addWidget(EdPort, 1);
    info->addLayout(portRow);
    info->addWidget(new QLabel("5. Wybierz prędkość transmisji. Zalecane ustawienia dla linii telefonicznych\n"
                               "    analogowych to 9600 oraz 19200.",
                               TSInfo));
    RGBaud = new QGroupBox("Prędkość transmisji", TSInfo);
    RGBaud->setObjectName("RGBaud");
    // No speed button starts checked, so speed_ stays 0 and Dalej stays disabled until a speed is
    // chosen.
    baudButtons = new QButtonGroup(this);
    auto* baudRow = new QHBoxLayout(RGBaud);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QString::number(kSpeeds[i]), RGBaud);
        baudButtons->addButton(b, i);
        baudRow->addWidget(b);
    }
    info->addWidget(RGBaud);
    info->addWidget(new QLabel("6. Kliknij Dalej.", TSInfo));
    info->addStretch();

    TSProgram = new QWidget(pages);
    TSProgram->setObjectName("TSProgram");
    auto* program = new QVBoxLayout(TSProgram);
    program->addWidget(title("Programowanie modemu", TSProgram));
    Memo = new QPlainTextEdit(TSProgram);
    Memo->setObjectName("Memo");
    Memo->setReadOnly(true);
    program->addWidget(Memo, 1);
    LStatus = new QLabel(TSProgram);
    LStatus->setObjectName("LStatus");
    LStatus->setWordWrap(true);
    program->addWidget(LStatus);
    pages->addWidget(TSInfo);
    pages->addWidget(TSProgram);

    BBPrior = new QPushButton("&Wstecz", this);
    BBPrior->setObjectName("BBPrior");
    BBPrior->setEnabled(false);
    BBNext = new QPushButton("&Dalej", this);
    BBNext->setObjectName("BBNext");
    BBNext->setDefault(true);
    BBNext->setEnabled(false);
    BBZamknij = new QPushButton("&Zamknij", this);
    BBZamknij->setObjectName("BBZamknij");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBPrior);
    buttons->addWidget(BBNext);
    buttons->addSpacing(12);
    buttons->addWidget(BBZamknij);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);

    connect(baudButtons, &QButtonGroup::idClicked, this, [this] { RGBaudClick(); });
    // Editing the port name rechecks Dalej as well, since an empty name disables it.
    connect(EdPort, &QLineEdit::textChanged, this, [this] { RGBaudClick(); });
    connect(BBNext, &QPushButton::clicked, this, [this] { BBNextClick(); });
    // Zamknij goes through done, so an open port is released before the dialog closes.
    connect(BBZamknij, &QPushButton::clicked, this, [this] { done(Rejected); });
}

TFormECRModem::~TFormECRModem() = default;

void TFormECRModem::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring a minimised window, leave the wizard where it was.
    // Other shows reset it to the first page with an empty log. The checked speed and the port
    // text carry over.
    if (event->spontaneous()) return;
    comm_.reset();
    pages->setCurrentWidget(TSInfo);
    Memo->clear();
    LStatus->clear();
    RGBaudClick();
}

void TFormECRModem::RGBaudClick() {
    const int chosen = baudButtons->checkedId();
    // checkedId is -1 when no button is checked, which gives speed_ 0.
    speed_ = chosen >= 0 ? kSpeeds[chosen] : 0;
    // Dalej requires the info page, a non-empty port name and a chosen speed.
    BBNext->setEnabled(pages->currentWidget() == TSInfo && !EdPort->text().isEmpty() && speed_ != 0);
}

void TFormECRModem::BBNextClick() {
    if (pages->currentWidget() != TSInfo) return;
    try {
        // Opening the port throws ESimpleComm when it fails. The wizard then stays on the first
        // page with the message shown.
        comm_ = std::make_unique<TSimpleCOMM>(makePort_, EdPort->text().toStdString(), speed_);
    } catch (const ESimpleComm& e) {
        // Said, rather than left for the user to guess why nothing happened.
        dialogs_.tell("Nie mogę otworzyć portu " + EdPort->text().toStdString() + ". " + e.what(), Severity::Error);
        return;
    }
    pages->setCurrentWidget(TSProgram);
    // Dalej stays disabled on the program page, so programming cannot start twice in one showing;
    // only a new show resets the wizard.
    BBNext->setEnabled(false);
    LStatus->setText("Programuję modem...");
    try {
        ProgramRegisterModem(comm_->port(), clock_, [this](const std::string& line) {
            Memo->appendPlainText(QString::fromStdString(line));
            // Handling events other than user input lets Memo repaint during the run. Clicks and
            // key presses, Zamknij included, wait until programming returns.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        LStatus->setText("Modem został zaprogramowany. Wyłącz modem, odłącz go od komputera i podłącz do kasy.");
    } catch (const std::exception& e) {
        LStatus->setText(QString::fromStdString(e.what()));
        dialogs_.tell(e.what(), Severity::Error);
    }
    // The port is closed whether programming succeeded or failed.
    comm_.reset();
}

void TFormECRModem::done(int result) {
    // The port is released before the dialog finishes closing.
    comm_.reset();
    QDialog::done(result);
}

} // namespace zelny
