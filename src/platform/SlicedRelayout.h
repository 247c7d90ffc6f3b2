#pragma once
// A document laid out again (for a new paint device, say) a part each turn
// of the event loop, each part a few milliseconds long. The document's own
// layout does it lazily too, but in steps that double up to 200,000
// characters: a tenth of a second and more each in a big entry, while the
// window answers nothing. Its own steps are held back meanwhile; what the
// view paints is laid out when it is painted, as ever.
#include <QObject>
#include <QPointer>
#include <QTimer>

class QTextDocument;

class SlicedRelayout : public QObject {
public:
    explicit SlicedRelayout(QObject* parent = nullptr);
    ~SlicedRelayout() override;

    // Lays the whole document out again from its start. A change of its
    // text meanwhile hands the rest back to the document's own layout.
    void start(QTextDocument* document);
    bool active() const { return timer_.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOutPart();
    void stop();

    QPointer<QTextDocument> document_;
    QTimer timer_;
    int next_ = 0; // the first paragraph not laid out again yet
};
