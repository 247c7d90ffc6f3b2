#pragma once
// Files and folders dropped onto a window from a file manager, wherever on
// it they land: over a pane that would take dropped text as well. Other
// drops (text dragged from a pane) go on to the widget under them as usual.
#include <QObject>
#include <QStringList>

class QMimeData;
class QWidget;

class FileDrops : public QObject {
    Q_OBJECT
public:
    // Takes the drops on window and on every widget inside it at this moment.
    explicit FileDrops(QWidget* window);

    // The local files and folders a drag carries, none when it carries
    // anything else (a web address, text).
    static QStringList localFiles(const QMimeData* data);

signals:
    void dropped(const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
