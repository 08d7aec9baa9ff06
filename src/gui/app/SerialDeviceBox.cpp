#include "gui/app/SerialDeviceBox.h"

#include <QComboBox>
#include <QStandardItemModel>

namespace zelny {

namespace {

constexpr int DisplayTextRole = Qt::UserRole + 1;

// The list shows a device with its description; the edit box (and so the
// stored port name) and its completion take the item's edit text, the path.
class DeviceListModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole) {
            const QVariant shown = QStandardItemModel::data(index, DisplayTextRole);
            if (shown.isValid()) return shown;
        }
        return QStandardItemModel::data(index, role);
    }
};

} // namespace

QComboBox* makeSerialDeviceBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setModel(new DeviceListModel(box));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(28); // room for a network address: rfc2217://192.168.1.20:2217
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

void offerSerialDevices(QComboBox* box, const std::vector<SerialDevice>& devices) {
    const QString text = box->currentText();
    box->clear();
    for (const SerialDevice& device : devices) {
        box->addItem(QString::fromStdString(device.path));
        box->setItemData(box->count() - 1, QString::fromStdString(displayText(device)), DisplayTextRole);
    }
    box->setEditText(text);
}

} // namespace zelny
