#include "widgets/core/WindowMessage.h"

#include <QCoreApplication>

namespace app {

QEvent::Type WindowMessageEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

WindowMessageEvent::WindowMessageEvent(std::uint32_t msg, std::uintptr_t wParam,
                                       std::intptr_t lParam)
    : QEvent(EventType()), msg_(msg), wParam_(wParam), lParam_(lParam) {}

QtMessageSink::QtMessageSink(QObject* target) : target_(target) {}

void QtMessageSink::Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    // QPointer is not thread-safe to read while the target dies on the window thread; the
    // event loop drops events for deleted receivers, so hand over the raw pointer once.
    QObject* target = target_.data();
    if (target != nullptr) {
        QCoreApplication::postEvent(target, new WindowMessageEvent(msg, wParam, lParam));
    }
}

}  // namespace app
