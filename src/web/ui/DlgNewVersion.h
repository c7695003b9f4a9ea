#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

#include "widgets/core/WindowMessage.h"
#include "platform/Colorref.h"
#include "web/VersionCheck.h"

class QLabel;
class QPushButton;

namespace app {
class CHyperlinkCtrl;
}

namespace webui {

// Asks the update server for a newer version and shows the answer with a link to the
// upgrade page. The dialog is the one target of the check while it is open; once it closes, a
// late answer is dropped.
class CDlgNewVersion : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 167;
    static constexpr COLORREF kLinkColor = 0x000064;
    static constexpr COLORREF kVisitedColor = 0xFF1414;

    explicit CDlgNewVersion(QWidget* parent = nullptr);
    ~CDlgNewVersion() override;

    // Set before the dialog is shown: the check starts when the dialog opens.
    int m_bFromMenu = 0;

    // The check the dialog starts (the user's settings unless replaced before it opens).
    web::VersionCheckSettings checkSettings;

    void OnInitDialog();
    void OnNewVersionAvailable(int version, int build);
    void OnNewVersionCurrent();
    void OnNewVersionError();
    void OnClose();

    QString MessageText() const { return m_strMessage; }
    app::CHyperlinkCtrl* Link() const { return m_wndLink; }
    QLabel* WebsiteLabel() const { return lblWebsite_; }
    QLabel* MessageLabel() const { return lblMessage_; }
    bool CheckRunning() const { return check_ != nullptr; }

public slots:
    void done(int result) override;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetMessage(const QString& text);
    void ShowLink();
    // No more answers: the target slot is cleared and the check ends.
    void DestroyWindow();

    app::QtMessageSink sink_;
    std::unique_ptr<web::CNewVersionCheck> check_;
    app::CHyperlinkCtrl* m_wndLink = nullptr;
    QString m_strMessage;
    QLabel* lblMessage_ = nullptr;
    QLabel* lblWebsite_ = nullptr;
    QPushButton* btnClose_ = nullptr;
    bool initialised_ = false;
    bool closed_ = false;
};

}  // namespace webui
