#pragma once
// Answers the next modal message box that a piece of code shows, and keeps
// what it showed: arm() before the code runs, then read the fields.
#include <QMessageBox>
#include <QObject>
#include <QString>

class MessageBoxCatcher : public QObject {
    Q_OBJECT
public:
    // Watches for a modal box until one shows (polled from the event loop
    // that the box itself runs), then presses its default button.
    void arm();

    int seen = 0;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;

private:
    void poll();
    bool armed_ = false;
};
