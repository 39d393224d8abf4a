#pragma once
// CComboBox2: the plain drop-down list of the NVR pages and of the table's
// list cells, a combo box that takes no typed text.

#include <QComboBox>

namespace nvr {

class CComboBox2 : public QComboBox {
    Q_OBJECT
public:
    explicit CComboBox2(QWidget* parent = nullptr) : QComboBox(parent) { setEditable(false); }
};

}  // namespace nvr
