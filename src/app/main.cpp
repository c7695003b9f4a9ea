#include <QApplication>

#include "app/PictavoApp.h"
#include "platform/ProcessSetup.h"

int main(int argc, char** argv) {
    platform::IgnoreSigpipe();
    QApplication qapp(argc, argv);
    app::CPictavoApp program;
    return program.Run();
}
