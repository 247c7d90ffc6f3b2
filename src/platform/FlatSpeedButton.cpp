/*
 * Cuts a glyph strip into the normal and disabled pixmaps of a tool button, masking out the
 * background colour, and emits mouseDown ahead of the button's own handling of the press.
 */
#include "platform/FlatSpeedButton.h"

#include <QBitmap>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>

namespace {

QPixmap glyphFrame(const QImage& strip, int index, int width)
{
    QImage frame = strip.copy(index * width, 0, width, strip.height());
    QPixmap pixmap = QPixmap::fromImage(frame);
    if (!frame.isNull()) {
        // Each frame takes the colour from its own corner, so two frames may have different
        // backgrounds.
        const QColor transparent = frame.pixelColor(0, frame.height() - 1);
        pixmap.setMask(QBitmap::fromImage(frame.createMaskFromColor(transparent.rgb(), Qt::MaskInColor)));
    }
    return pixmap;
}

} // namespace

FlatSpeedButton::FlatSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void FlatSpeedButton::setGlyph(const QImage& strip, int frames)
{
    if (strip.isNull() || frames < 1)
        return;
    // A strip 32 wide with 2 frames gives frames 16 wide; a remainder is left out.
    const int width = strip.width() / frames;
    QIcon icon;
    icon.addPixmap(glyphFrame(strip, 0, width), QIcon::Normal);
    if (frames > 1)
        icon.addPixmap(glyphFrame(strip, 1, width), QIcon::Disabled);
    setIcon(icon);
    setIconSize(QSize(width, strip.height()));
}

void FlatSpeedButton::mousePressEvent(QMouseEvent* event)
{
    emit mouseDown(event->button(), event->modifiers());
    QToolButton::mousePressEvent(event);
}
