#pragma once

#include <QWidget>

class CAlbumProject;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace publishui {

// The output type page at the top of the publish step: a Flash file, a disc, or an upload.
// Choosing a type stores it in the project and swaps the page below it.
class CDlgOutputOption : public QWidget {
    Q_OBJECT
public:
    explicit CDlgOutputOption(CAlbumProject& project, QWidget* parent = nullptr);

    // The description of an output type (taken modulo 3).
    static QString Description(int type);
    int Choice() const { return choice_; }
    QString DescriptionText() const;
    QRadioButton* Radio(int type) const;

public slots:
    // Shows the project's output type and the page that goes with it.
    void ShowOutputType();
    // The menu changed the project's type: show it.
    void SyncOutputType();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnChoice(int type);

    CAlbumProject& project_;
    int choice_ = 0;
    QButtonGroup* group_ = nullptr;
    QRadioButton* radios_[3] = {};
    QGroupBox* descriptionBox_ = nullptr;
    QLabel* description_ = nullptr;
};

}  // namespace publishui
