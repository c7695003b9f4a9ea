/*
 * Fills a place in a layout while leaving the parent's background and mouse input untouched.
 */
#include "widgets/controls/BlankStatic.h"

namespace app {

CBlankStatic::CBlankStatic(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CBlankStatic::paintEvent(QPaintEvent*) {}

}  // namespace app
