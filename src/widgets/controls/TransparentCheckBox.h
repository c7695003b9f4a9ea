#pragma once

#include <QCheckBox>

namespace app {

// A check box that paints no background: the parent's skin shows around its box and text.
class CTransparentCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CTransparentCheckBox(const QString& text = {}, QWidget* parent = nullptr);
};

}  // namespace app
