#pragma once
// The splash window: a small frameless window, centred on the screen, that
// stands in front while a list of games is built. It paints the main window's
// background picture squeezed to its size, with the progress bar along its
// bottom edge.
#include <QElapsedTimer>
#include <QWidget>

class PictureBox;
class QProgressBar;

// How often, at most, the bar is drawn while a build holds the thread.
inline constexpr int kProgressRepaintIntervalMs = 30;

class TSplash : public QWidget {
    Q_OBJECT
public:
    // background: the main window's picture whose picture the window paints.
    explicit TSplash(const PictureBox* background, QWidget* parent = nullptr);

    QProgressBar* CheatTrovati;

    // What a build does with the window, all on the one thread.
    // Shows the window in front, centred on the screen the first time, and
    // waits (a second at most, handling no input) until it is on screen.
    void showInFront();
    // Paints the whole window now, without waiting for the event loop.
    void repaintNow();
    // The range becomes 0 to maximum (0 to 0 for a negative maximum).
    void setProgressMaximum(int maximum);
    // Moves the bar. The build holds the thread, so the bar is drawn at once,
    // but no more often than every kProgressRepaintIntervalMs; the last
    // position shows when the window is hidden.
    void setProgressPosition(int position);
    int progressPosition() const { return position_; }

    void FormPaint();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showProgress();

    const PictureBox* background_;
    QElapsedTimer shownAt_;
    int position_ = 0;
    int positionsSinceClock_ = 0; // the clock is read for every kPositionsPerClockRead-th position only
    bool placed_ = false;
    bool barPainted_ = false;
};
