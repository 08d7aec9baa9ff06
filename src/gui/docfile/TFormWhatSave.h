#pragma once
// The what-to-save dialog: which sections of the editor data to save. Its
// ticks are kept between uses within a run.
#include <QDialog>

class QListWidget;
class QPushButton;

namespace zelny {

class TFormWhatSave : public QDialog {
    Q_OBJECT
public:
    explicit TFormWhatSave(QWidget* parent = nullptr);

    // The deposits item is offered only while the deposit table exists.
    void prepare(bool depositTable);
    unsigned choice() const;
    // prepare, show modally; the ticked sections, or 0 when cancelled.
    unsigned choose(bool depositTable);

    QListWidget* CLBSekcje;
    QPushButton* BBZapisz;

private:
    void updateButton();
};

} // namespace zelny
