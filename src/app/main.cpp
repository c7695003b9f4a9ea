#include <QApplication>

#include "app/PictavoApp.h"
#include "platform/ProcessSetup.h"
#include "widgets/swfview/SwfView.h"

int main(int argc, char** argv) {
    platform::IgnoreSigpipe();
    // The movie views' web engine: its URL scheme and its sandbox are settled before it can
    // start (as root, or where the sandbox cannot work, it runs without one).
    app::SwfView::RegisterUrlScheme();
    QApplication qapp(argc, argv);
    app::CPictavoApp program;
    return program.Run();
}
