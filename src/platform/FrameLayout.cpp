/*
 * Places a window's strip, list, splitter and content by plain arithmetic, and again when the
 * splitter asks for a new list width. It doesn't watch the window's size, so the window must call
 * layOut after a resize.
 */
#include "platform/FrameLayout.h"

#include <QWidget>
#include <algorithm>

#include "platform/SplitterBar.h"

namespace {
constexpr int kSplitterWidth = 3;
}

FrameLayout::FrameLayout(QWidget* window, QWidget* strip, int stripHeight, QWidget* list, SplitterBar* splitter,
                         int listWidth, std::function<void()> afterLayOut)
    : QObject(window)
    , window_(window)
    , strip_(strip)
    , stripHeight_(stripHeight)
    , list_(list)
    , splitter_(splitter)
    , listWidth_(listWidth)
    , afterLayOut_(std::move(afterLayOut))
{
    connect(splitter_, &SplitterBar::resizeRequested, this, [this](int width) {
        listWidth_ = width;
        layOut();
    });
}

void FrameLayout::layOut()
{
    const int w = window_->width();
    // A window lower than the strip gives 0, not a negative height.
    const int below = std::max(0, window_->height() - stripHeight_);
    strip_->setGeometry(0, 0, w, stripHeight_);
    list_->setGeometry(0, stripHeight_, listWidth_, below);
    splitter_->setGeometry(listWidth_, stripHeight_, kSplitterWidth, below);
    // With a list 200 wide the bar takes 200 to 202 and the content starts at 203.
    const int contentLeft = listWidth_ + kSplitterWidth;
    const QRect content(contentLeft, stripHeight_, std::max(0, w - contentLeft), below);
    for (QWidget* widget : content_)
        widget->setGeometry(content);
    if (afterLayOut_)
        afterLayOut_();
}
