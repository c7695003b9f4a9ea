#pragma once

#include <QDialog>

class QLineEdit;

namespace steps {

// Asks the name of a custom template.
class CDlgCustomThemeName : public QDialog {
    Q_OBJECT
public:
    explicit CDlgCustomThemeName(QWidget* parent = nullptr);
    void SetName(const QString& name);
    QString Name() const;
    QLineEdit* NameEdit() const { return edit_; }

private:
    QLineEdit* edit_;
};

}  // namespace steps
