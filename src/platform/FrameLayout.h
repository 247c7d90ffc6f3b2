#pragma once
// The frame both windows share: a strip across the top, the list of games on
// the left under it, the splitter bar right of the list, and the content area
// taking the rest. Dragging the bar gives the list its new width.
#include <QObject>
#include <QRect>
#include <functional>
#include <initializer_list>
#include <vector>

class QWidget;
class SplitterBar;

class FrameLayout : public QObject {
    Q_OBJECT
public:
    // afterLayOut places what the window keeps inside the regions, once they
    // have their places.
    FrameLayout(QWidget* window, QWidget* strip, int stripHeight, QWidget* list, SplitterBar* splitter,
                int listWidth, std::function<void()> afterLayOut = {});

    // The widgets that fill the content area, one above the other.
    void setContent(std::initializer_list<QWidget*> content) { content_ = content; }
    // Places every region for the window's present size.
    void layOut();

private:
    QWidget* window_;
    QWidget* strip_;
    int stripHeight_;
    QWidget* list_;
    SplitterBar* splitter_;
    int listWidth_;
    std::vector<QWidget*> content_;
    std::function<void()> afterLayOut_;
};
