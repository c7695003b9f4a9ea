#pragma once

#include <cstdint>
#include <string>

class QObject;
class QWidget;

namespace discui {

// "Get Music From CD": lists the drives on a scan thread while the window keeps painting;
// with no drive says "No device found" once; otherwise runs the import dialog modally with
// `notifyTarget` getting each ripped file. True when the dialog ran.
bool RunAudioCdImport(QWidget* owner, QObject* notifyTarget, std::uint32_t message,
                      const std::string& tempFolder);

}  // namespace discui
