#pragma once
// The about window: what the program is and does.
#include <QDialog>

namespace zelny {

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);
};

} // namespace zelny
