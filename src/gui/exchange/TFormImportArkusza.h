#pragma once
// The import dialog "Importuj z arkusza": the spreadsheet file, whether
// the table is merged or replaced, and whether bad rows are skipped.
// The core's headers are plain C++ that moc need not read.
#ifndef Q_MOC_RUN
#include "exchange/SpreadsheetImport.h"
#endif

#include <QDialog>
#include <optional>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zelny {

struct ImportChoice {
    std::string fileName;
    ImportOptions options;
};

class TFormImportArkusza : public QDialog {
    Q_OBJECT
public:
    explicit TFormImportArkusza(QWidget* parent = nullptr);

    // The choice, or none when cancelled; the ticks stay for the next use.
    std::optional<ImportChoice> choose();

    QLineEdit* EdPlik;
    QPushButton *BBWybierz, *BBImportuj;
    QRadioButton *RBZmien, *RBZastap;
    QCheckBox* CBPomin;

private:
    void browse();
};

} // namespace zelny
