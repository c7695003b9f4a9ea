#pragma once

#include "platform/MessageSink.h"

#include <QEvent>
#include <QPointer>

#include <cstdint>

namespace app {

// A numbered window message (msg, wParam, lParam) delivered to a QObject's event().
class WindowMessageEvent : public QEvent {
public:
    static QEvent::Type EventType();

    WindowMessageEvent(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);

    std::uint32_t Msg() const { return msg_; }
    std::uintptr_t WParam() const { return wParam_; }
    std::intptr_t LParam() const { return lParam_; }

private:
    std::uint32_t msg_;
    std::uintptr_t wParam_;
    std::intptr_t lParam_;
};

// Posts each message as a WindowMessageEvent to one window; safe from any thread. Messages to a
// window that has gone are dropped.
class QtMessageSink : public platform::MessageSink {
public:
    explicit QtMessageSink(QObject* target);
    void Post(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override;

private:
    QPointer<QObject> target_;
};

}  // namespace app
