#pragma once
// The configuration dialog: register model and deposits. On the first run
// it can be left only with a choice.
#include <QDialog>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace zelny {

class Configuration;

class TFormKonfig : public QDialog {
    Q_OBJECT
public:
    explicit TFormKonfig(Configuration& configuration, QWidget* parent = nullptr);

    // Shows the current configuration (none on the first run).
    void prepare();

    QComboBox* CBKasa;
    QComboBox* CBKaucje;
    QPushButton* BBOk;
    QPushButton* BBCancel;
    QPlainTextEdit* Memo;

public slots:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void changed();
    // The notice's height follows its text: every line on view, no scroll bar.
    void fitNotice();

    Configuration& configuration_;
};

} // namespace zelny
