#pragma once
// The import report: the bad rows one a line, then what was done.
#include <QDialog>
#include <string>

class QPlainTextEdit;

namespace zelny {

class TFormRaportImportu : public QDialog {
    Q_OBJECT
public:
    explicit TFormRaportImportu(QWidget* parent = nullptr);

    void show(const std::string& report);

    QPlainTextEdit* MRaport;
};

} // namespace zelny
