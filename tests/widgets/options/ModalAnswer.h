#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the next modal window that opens (a message box, a folder chooser) from the event
// loop that window runs; `answered` tells the test that it happened.
inline void AnswerNextModal(std::function<void(QWidget*)> answer, bool* answered = nullptr) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, answered] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        timer->stop();
        timer->deleteLater();
        if (answered) *answered = true;
        answer(modal);
    });
    timer->start();
}
