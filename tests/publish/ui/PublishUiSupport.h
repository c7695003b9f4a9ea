#pragma once

#include "../TempFolder.h"
#include "WebUiTestSupport.h"

#include <QMessageBox>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAlbumProject;
class QDialog;
class QWidget;

namespace publishuitest {

// Every message box of the pages is recorded and answered from a script (then Yes/OK).
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();

    struct Box {
        QString caption;
        QString text;
        QMessageBox::StandardButtons buttons;
    };
    std::vector<Box> boxes;
    // Answers in order; when they run out: Yes, else Retry... no: Cancel for Retry/Cancel, OK.
    std::deque<QMessageBox::StandardButton> answers;

    bool Any(const QString& needle) const;
    QString All() const;
};

// A project of `count` solid 320x240 photos with its output and temporary folders in `dir`.
void FillProject(CAlbumProject& project, const TempFolder& dir, int count);
// Makes the project a template show of the gallery's preset (e.g. "fun", "party.xml").
void MakeTemplateProject(CAlbumProject& project, const std::string& presetClass,
                         const std::string& presetFile);

// Writes `widget` to the screenshot folder as `name`.png (nothing when none is set).
void Screenshot(QWidget* widget, const QString& name);

using webuitest::Spin;
using webuitest::WaitUntil;

}  // namespace publishuitest
