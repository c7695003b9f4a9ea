#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace app {

class CImageButtonStrip;

// A strip in the accessibility tree: a tool bar whose children are its buttons: push buttons
// named by the caption their picture shows (by their tooltip when they show only a picture),
// described by their tooltip, with a "Press" action that clicks them.
class CAccessibleImageButtonStrip : public QAccessibleWidget {
public:
    explicit CAccessibleImageButtonStrip(CImageButtonStrip* strip);
    ~CAccessibleImageButtonStrip() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text t) const override;

    CImageButtonStrip* Strip() const;

private:
    mutable QHash<int, QAccessible::Id> children_;
};

QAccessibleInterface* CreateAccessibleImageButtonStrip(QObject* object);

}  // namespace app
