#pragma once
// The program's own message boxes answered by key presses, for window tests
// that drive the real questions and messages (needs Qt Test).
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <deque>
#include <string>
#include <vector>

namespace zelny::test {

// Answers the program's real message boxes with key presses as they come
// up, the topmost first, and records the text of each box answered.
class MessageBoxKeys {
public:
    MessageBoxKeys() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }

    std::deque<Qt::Key> keys; // Enter when none is left
    std::vector<std::string> texts;

private:
    void answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A mnemonic clicks its button a moment later: answer a box once.
        if (!box || !box->isVisible() || box == answered_) return;
        answered_ = box;
        texts.push_back(box->text().toStdString());
        const Qt::Key key = keys.empty() ? Qt::Key_Return : keys.front();
        if (!keys.empty()) keys.pop_front();
        QTest::keyClick(box, key);
    }

    QTimer timer_;
    QPointer<QMessageBox> answered_; // cleared when that box is gone
};

} // namespace zelny::test
