#pragma once
// A picture on a window: shown at its top-left corner or stretched over the
// whole box. Without a picture of its own, its drawing surface is made the
// first time someone draws on it, as large as the box is then, and grows
// (keeping what was drawn) when the box has grown since.
#include <QImage>
#include <QWidget>

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    const QImage& picture() const { return picture_; }
    void setPicture(QImage picture);
    bool stretch() const { return stretch_; }
    void setStretch(bool on);

    // The picture as a surface to draw on. Call update() after drawing.
    QImage& canvas();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    bool stretch_ = false;
};
