#pragma once

// Teaching a colour by examples: the user marks boxes on the object and on the background,
// on the picture shown and on later ones (live frames too); the panel lists them with a
// thumbnail, their picture and their pixel count, finds the best bounds for them in the
// background, and offers the range from strict to generous on a slider over the
// coverage/spill curve. The bounds of the point chosen go into the window's bounds controls
// (so the preview shows them) and Apply sends them; the camera's next bitmap is then checked
// against the host's prediction. When no bounds separate the samples the panel says so, marks
// the sample that collides most and suggests what may help.

#include "colour/boundsteacher.h"
#include "colour/colourpreview.h"

#include <QFutureWatcher>
#include <QImage>
#include <QWidget>

#include <functional>

class QCPGraph;
class QCustomPlot;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QToolButton;
class VisibleReplot;

class TeachingPanel : public QWidget
{
    Q_OBJECT

public:
    struct Host
    {
        // The picture shown now, as the window shows it; null when there is none.
        std::function<QImage()> picture;
        // The box selected on it, in its pixels; empty when there is none.
        std::function<QRect()> selection;
        // Puts bounds into the window's bounds controls, where the preview follows them.
        std::function<void(const ColourBounds::Bounds&)> show;
        // Sends the bounds the controls show to the camera, or says why it cannot; false when
        // nothing was sent.
        std::function<bool()> apply;
    };

    explicit TeachingPanel(const Host& host, QWidget* parent = nullptr);
    ~TeachingPanel() override;

    // A new picture is shown (a frame, a live frame, a file opened): boxes drawn from now on
    // are samples of another picture.
    void pictureChanged();
    // Whether a box dragged on the picture is a sample (Mark Samples is on).
    bool isMarking() const;
    // A box dragged on the picture, in its pixels, while Mark Samples is on; with
    // `background` (Shift held) a background sample, else one of the object.
    void boxDrawn(const QRect& box, bool background);
    // The camera's bitmap compared with the preview of the bounds it holds; after an Apply,
    // the first one tells how well the prediction held.
    void bitmapCompared(const ColourPreview::Comparison& comparison);

    const QList<BoundsTeacher::Sample>& samples() const { return m_samples; }
    void removeSample(int index);
    void clearSamples();
    // The last lesson learnt from the samples; and whether the samples as they are now are
    // still being learnt from (until the lesson is shown).
    const BoundsTeacher::Lesson& lesson() const { return m_lesson; }
    bool isLearning() const { return m_learning; }
    // The slider's place on the curve, 0 (strict) to the curve's last point (generous).
    int position() const;
    void setPosition(int position);
    const BoundsSearch::Point& shownPoint() const;

    // For tests and the manual's pictures.
    QListWidget* sampleList() const { return m_list; }
    QLabel* summaryLabel() const { return m_summary; }
    QLabel* explanationLabel() const { return m_explanation; }
    QLabel* checkLabel() const { return m_check; }
    QPushButton* applyButton() const { return m_apply; }
    QToolButton* markButton() const { return m_mark; }
    QPushButton* addObjectButton() const { return m_addObject; }
    QPushButton* addBackgroundButton() const { return m_addBackground; }
    QSlider* slider() const { return m_slider; }
    QCustomPlot* curvePlot() const { return m_plot; }

Q_SIGNALS:
    // A lesson has been learnt and shown.
    void learnt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void learn();
    void takeLesson();
    // Shows the slider's point; offerPoint() also puts its bounds into the window's controls.
    void showPoint();
    void offerPoint();
    void showSamples();
    void applyPoint();
    void addSample(const QRect& box, bool background);
    QString sampleName(int index) const;
    // Pictures are counted from 1 in the order their first sample came.
    int pictureNumber(int frame) const;

    Host m_host;
    int m_frame = 0;
    QList<BoundsTeacher::Sample> m_samples;
    BoundsTeacher::Lesson m_lesson;
    QFutureWatcher<BoundsTeacher::Lesson> m_watcher;
    // The samples changed while a lesson was being learnt: learn again when it is done.
    bool m_stale = false;
    bool m_learning = false;
    // Apply was pressed: the next bitmap is its check.
    bool m_awaitingCheck = false;

    QWidget* m_details = nullptr;
    QToolButton* m_mark = nullptr;
    QPushButton* m_addObject = nullptr;
    QPushButton* m_addBackground = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_clear = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_limit = nullptr;
    QCustomPlot* m_plot = nullptr;
    // The curve is drawn only while it is on screen: its section may be closed, or another tab shown.
    VisibleReplot* m_replot = nullptr;
    QCPGraph* m_curve = nullptr;
    QCPGraph* m_current = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_explanation = nullptr;
    QPushButton* m_apply = nullptr;
    QLabel* m_check = nullptr;
};
