#pragma once
// A rich-text pane whose view can be zoomed in and out, as readers do with
// Ctrl+wheel and Ctrl++ / Ctrl+- / Ctrl+0. Only the view changes: the text
// is laid out for a screen of more or fewer dots per inch, so every size in
// the document looks larger or smaller while the document itself, its
// formats and its default font, stays as it is (copying and printing read
// the document, never the view).
//
// A QTextEdit of its own would zoom by changing its font on Ctrl+wheel,
// which is the document's default font: that reaches what is copied.
#include <QImage>
#include <QTextEdit>

#include "platform/SlicedRelayout.h"

class ZoomableTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit ZoomableTextEdit(QWidget* parent = nullptr);
    ~ZoomableTextEdit() override;

    // The view's scale: 1 as the text is, more for larger.
    qreal zoom() const;
    // One step larger or smaller, within the steps there are; back to 1.
    void zoomViewIn();
    void zoomViewOut();
    void resetZoom();
    // The scale in percent (100 as the text is), as it is kept between runs;
    // setting one that is not a step's changes nothing and returns false.
    int zoomPercent() const;
    bool setZoomPercent(int percent);

    // The place in the text at a point of the view, as cursorForPosition
    // gives it, a point above or left of the text taken at the text's edge:
    // the pane's own hit test of a point in the document's margin walks
    // every paragraph below it (tens of thousands in a big entry) and may
    // land on one far from the point.
    QTextCursor cursorInText(QPoint point) const;

signals:
    void zoomChanged(qreal zoom);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void setStep(int step);

    int step_;
    int wheelDelta_ = 0; // what the wheel turned short of one step
    QImage scaledScreen_; // what the text is laid out for while zoomed
    SlicedRelayout relayout_;
};
