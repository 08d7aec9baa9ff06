#pragma once
// The what-to-load dialog: which sections of a document to load, and
// whether the editor tables are emptied first. Its ticks are kept between
// uses within a run.
#include "docfile/LoadChoice.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace zelny {

class TFormWhatLoad : public QDialog {
    Q_OBJECT
public:
    explicit TFormWhatLoad(QWidget* parent = nullptr);

    // Offers the sections present in the file (a ScanSections result).
    void prepare(unsigned available);
    LoadChoice choice() const;
    // prepare, show modally; nothing when cancelled.
    std::optional<LoadChoice> choose(unsigned available);

    QListWidget* CLBSekcje;
    QCheckBox* CBUsun;
    QPushButton* BBWczytaj;

private:
    void updateButton();
};

// The ticked sections of a three-item section check list.
unsigned tickedSections(const QListWidget& list);
// A check list with the items "Grupy", "Kody", "Kaucje", all ticked.
QListWidget* newSectionList(QWidget* parent);

} // namespace zelny
