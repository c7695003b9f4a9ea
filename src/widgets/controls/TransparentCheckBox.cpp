/*
 * Sets the widget flags that stop Qt from filling a background before the check box draws.
 */
#include "widgets/controls/TransparentCheckBox.h"

namespace app {

CTransparentCheckBox::CTransparentCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent) {
    setAutoFillBackground(false);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
}

}  // namespace app
