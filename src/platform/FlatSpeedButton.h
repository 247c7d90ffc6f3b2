#pragma once
// A flat tool-panel button with a glyph: no frame until the pointer is over
// it, never takes the keyboard focus, and reports every mouse press (any
// button, with the keys held) besides its ordinary click.
#include <QImage>
#include <QToolButton>

class FlatSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit FlatSpeedButton(QWidget* parent = nullptr);

    // A glyph strip of `frames` frames side by side: the first is the normal
    // look, the second (when there is one) the look when disabled. As is usual
    // for such glyphs, the colour of the bottom-left pixel is transparent.
    void setGlyph(const QImage& strip, int frames);

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
