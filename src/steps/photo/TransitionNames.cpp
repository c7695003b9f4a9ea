#include "steps/photo/TransitionNames.h"

#include <QFile>
#include <QXmlStreamReader>

#include <map>

#include "platform/AppFolder.h"

namespace steps {

namespace {
std::map<int, std::string> ReadCatalogueNames() {
    std::map<int, std::string> names;
    QFile file(QString::fromStdString(GetAppFolder() + "/transition_effect/transition.xml"));
    if (!file.open(QIODevice::ReadOnly)) return names;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("transition_data")) {
            bool ok = false;
            const int id = xml.attributes().value(QLatin1String("id")).toInt(&ok);
            if (ok)
                names[id] = xml.attributes().value(QLatin1String("name")).toString().toStdString();
        }
    }
    return names;
}
}  // namespace

std::string TransitionName(int index) {
    static const std::map<int, std::string> names = ReadCatalogueNames();
    const auto it = names.find(index);
    return it != names.end() && !it->second.empty() ? it->second
                                                    : "Transition " + std::to_string(index + 1);
}

}  // namespace steps
