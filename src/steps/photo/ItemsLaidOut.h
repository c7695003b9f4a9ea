#pragma once

class QTreeView;

namespace steps {

// Qt's tree view lays out its items after a model change, on a timer, and until then keeps
// plain indexes of the old layout; its accessibility interface reads those. When a proxy
// re-maps (the file-system model sorts or lists a folder), they point into freed mappings,
// and a screen reader asking at that moment crashed the program. While accessibility is on,
// this lays the view out at once after every change of its model's rows or layout.
void KeepItemsLaidOut(QTreeView* view);

}  // namespace steps
