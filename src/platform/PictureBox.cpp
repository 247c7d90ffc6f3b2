/*
 * Keeps one image and paints it at the box's top-left corner or scaled to the whole box; canvas()
 * hands out that same image for drawing, enlarging it first when the box is larger.
 */
#include "platform/PictureBox.h"

#include <QPainter>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::setPicture(QImage picture)
{
    picture_ = std::move(picture);
    update();
}

void PictureBox::setStretch(bool on)
{
    stretch_ = on;
    // A stretched picture covers every pixel of the box.
    setAttribute(Qt::WA_OpaquePaintEvent, on);
    update();
}

QImage& PictureBox::canvas()
{
    // Each side takes the larger value: a 100x50 picture in an 80x70 box grows to 100x70.
    const QSize size = picture_.size().expandedTo(this->size());
    if (picture_.isNull() || size != picture_.size()) {
        QImage grown(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        grown.fill(Qt::white);
        if (!picture_.isNull()) {
            QPainter painter(&grown);
            painter.drawImage(0, 0, picture_);
        }
        picture_ = std::move(grown);
    }
    return picture_;
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (picture_.isNull()) {
        // With stretching on, Qt no longer erases the background, so an empty box fills itself.
        if (stretch_)
            painter.fillRect(rect(), palette().window());
        return;
    }
    if (stretch_)
        painter.drawImage(rect(), picture_);
    else
        painter.drawImage(0, 0, picture_);
}
