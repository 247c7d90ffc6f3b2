#pragma once
// A vertical bar between a control on its left and the rest of the window.
// Dragging it with the left button shows a line where the bar would go;
// on release the owner is told the control's new width, bounded so that the
// control and what lies right of the bar both keep 30 pixels. Escape during the drag cancels it. Every drag ends
// with dragFinished, a cancelled one too.
#include <QFrame>
#include <QPointer>

class QRubberBand;

class SplitterBar : public QFrame {
    Q_OBJECT
public:
    SplitterBar(QWidget* control, QWidget* parent);

    // The width the control may take when wanted is asked for, given the
    // parent's present width.
    int boundedWidth(int wanted) const;
    // Whether a drag can give the control this width in a parent that wide.
    bool reaches(int controlWidth, int parentWidth) const;
    // Gives the control this width as a drag that ends there would, whatever
    // the parent's present width: resizeRequested, then dragFinished.
    void moveTo(int controlWidth);

signals:
    void resizeRequested(int controlWidth);
    void dragFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int bounded(int wanted, int parentWidth) const;
    int widthAt(const QPoint& globalPos) const;
    void showLine(int controlWidth);
    void endDrag();

    QPointer<QWidget> control_;
    QRubberBand* line_ = nullptr;
    static constexpr int kMinimumPaneSize = 30;
    int grabOffset_ = 0;
    bool dragging_ = false;
};
