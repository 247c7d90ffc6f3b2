/*
 * Turns pointer positions into a width for the control and reports it by signal; no widget is
 * resized here. A left press starts the drag, moves shift only the line, and release or Escape
 * runs endDrag before emitting, so slots run with the keyboard already released.
 */
#include "platform/SplitterBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <algorithm>

SplitterBar::SplitterBar(QWidget* control, QWidget* parent) : QFrame(parent), control_(control)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setCursor(Qt::SplitHCursor);
    setFocusPolicy(Qt::NoFocus);
}

int SplitterBar::boundedWidth(int wanted) const
{
    return bounded(wanted, parentWidget()->width());
}

bool SplitterBar::reaches(int controlWidth, int parentWidth) const
{
    return bounded(controlWidth, parentWidth) == controlWidth;
}

// In a parent 400 wide, with the control at 0 and a bar of 4, asking for 500 gives 366. In a
// parent 50 wide the limit is 16, below the minimum, and the outer max still gives 30.
int SplitterBar::bounded(int wanted, int parentWidth) const
{
    const int left = control_ ? control_->x() : 0;
    const int most = parentWidth - left - width() - kMinimumPaneSize;
    return std::max(kMinimumPaneSize, std::min(wanted, most));
}

void SplitterBar::moveTo(int controlWidth)
{
    emit resizeRequested(controlWidth);
    emit dragFinished();
}

int SplitterBar::widthAt(const QPoint& globalPos) const
{
    // Less the grab offset, so the bar doesn't jump under the pointer: gripped at 3, pointer at
    // 203, its edge is at 200.
    const int x = parentWidget()->mapFromGlobal(globalPos).x() - grabOffset_;
    return boundedWidth(x - (control_ ? control_->x() : 0));
}

void SplitterBar::showLine(int controlWidth)
{
    // Made at the first drag and reused; the parent widget owns it.
    if (!line_)
        line_ = new QRubberBand(QRubberBand::Line, parentWidget());
    const int left = control_ ? control_->x() : 0;
    line_->setGeometry(left + controlWidth, y(), width(), height());
    line_->show();
    line_->raise();
}

void SplitterBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || dragging_)
        return;
    dragging_ = true;
    grabOffset_ = event->position().toPoint().x();
    // The bar takes no focus, so Escape reaches it only through this grab.
    grabKeyboard();
    showLine(widthAt(event->globalPosition().toPoint()));
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_)
        showLine(widthAt(event->globalPosition().toPoint()));
}

void SplitterBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_)
        return;
    const int width = widthAt(event->globalPosition().toPoint());
    endDrag();
    emit resizeRequested(width);
    emit dragFinished();
}

void SplitterBar::keyPressEvent(QKeyEvent* event)
{
    if (dragging_ && event->key() == Qt::Key_Escape) {
        endDrag();
        emit dragFinished();
        return;
    }
    QFrame::keyPressEvent(event);
}

void SplitterBar::endDrag()
{
    dragging_ = false;
    releaseKeyboard();
    if (line_)
        line_->hide();
}
