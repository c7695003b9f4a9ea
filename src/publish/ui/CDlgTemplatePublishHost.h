#pragma once

#include "publish/JobEventSet.h"
#include "publish/OutputJob.h"
#include "publish/ui/CDlgPublishHost.h"

namespace publishui {

// The publish host of a template theme: the template output job writes the slide-show
// folder; the rest is the classic host's.
class CDlgTemplatePublishHost : public CDlgPublishHost {
    Q_OBJECT
public:
    explicit CDlgTemplatePublishHost(CAlbumProject& project, QWidget* parent = nullptr);
    ~CDlgTemplatePublishHost() override;

    Q_INVOKABLE QString OnUploadZipOutput() override;

protected:
    bool StartWork(QStringList& problems) override;
    QStringList JoinWork() override;
    // Without its player movie or its configuration the show's folder plays nothing.
    bool WroteShow() const override { return job_.WroteShow(); }

private:
    publish::CJobEventSet events_{1};
    publish::COutputJob job_;
};

}  // namespace publishui
