#include "platform/ZoomableTextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The zoom steps, as in most readers' views.
constexpr std::array kSteps{0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0};
constexpr int kNormalStep = 4;
// A wheel's notch, in eighths of a degree.
constexpr int kNotch = 120;

} // namespace

ZoomableTextEdit::ZoomableTextEdit(QWidget* parent) : QTextEdit(parent), step_(kNormalStep) {}

ZoomableTextEdit::~ZoomableTextEdit()
{
    // The layout must not keep the scaled screen, which goes first.
    document()->documentLayout()->setPaintDevice(viewport());
}

qreal ZoomableTextEdit::zoom() const
{
    return kSteps[std::size_t(step_)];
}

void ZoomableTextEdit::zoomViewIn()
{
    setStep(step_ + 1);
}

void ZoomableTextEdit::zoomViewOut()
{
    setStep(step_ - 1);
}

void ZoomableTextEdit::resetZoom()
{
    setStep(kNormalStep);
}

int ZoomableTextEdit::zoomPercent() const
{
    return int(std::lround(zoom() * 100));
}

bool ZoomableTextEdit::setZoomPercent(int percent)
{
    const auto step = std::find_if(kSteps.begin(), kSteps.end(),
                                   [percent](double scale) { return std::lround(scale * 100) == percent; });
    if (step == kSteps.end())
        return false;
    setStep(int(step - kSteps.begin()));
    return true;
}

QTextCursor ZoomableTextEdit::cursorInText(QPoint point) const
{
    // Where the first paragraph starts, in the view: the margin grows with the zoom.
    const QRectF first = document()->documentLayout()->blockBoundingRect(document()->firstBlock());
    point.setX(std::max(point.x(), int(std::ceil(first.left())) - horizontalScrollBar()->value()));
    point.setY(std::max(point.y(), int(std::ceil(first.top())) - verticalScrollBar()->value()));
    return cursorForPosition(point);
}

void ZoomableTextEdit::setStep(int step)
{
    step = std::clamp(step, 0, int(kSteps.size()) - 1);
    if (step == step_)
        return;
    step_ = step;
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    if (step_ == kNormalStep) {
        layout->setPaintDevice(viewport()); // as every pane lays its text out
        scaledScreen_ = QImage();
    } else {
        // Sizes in points become pixels by the device's dots per inch.
        const double dotsPerMeter = viewport()->logicalDpiY() * zoom() / 0.0254;
        scaledScreen_ = QImage(1, 1, QImage::Format_RGB32);
        scaledScreen_.setDotsPerMeterX(int(std::lround(viewport()->logicalDpiX() * zoom() / 0.0254)));
        scaledScreen_.setDotsPerMeterY(int(std::lround(dotsPerMeter)));
        layout->setPaintDevice(&scaledScreen_);
    }
    // Laid out again for the new device, the line at the top of the view
    // staying there: what the view shows at once, the rest a part each turn
    // of the event loop; marking it all changed would lay it all out at once.
    const bool scrolled = verticalScrollBar()->value() > 0;
    const QTextCursor top = cursorInText(QPoint(0, 1)); // the line whose top may be at 0
    relayout_.start(document());
    if (scrolled)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + cursorRect(top).top());
    viewport()->update();
    emit zoomChanged(zoom());
}

void ZoomableTextEdit::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        wheelDelta_ = 0;
        QTextEdit::wheelEvent(event);
        return;
    }
    wheelDelta_ += event->angleDelta().y();
    while (wheelDelta_ >= kNotch) {
        wheelDelta_ -= kNotch;
        zoomViewIn();
    }
    while (wheelDelta_ <= -kNotch) {
        wheelDelta_ += kNotch;
        zoomViewOut();
    }
    event->accept();
}
