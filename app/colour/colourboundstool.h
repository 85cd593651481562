#pragma once

// The colour-bounds editor as the window uses it: a compact one in the workspace beside the
// picture and a full one in a window of its own, both kept in step with the six
// tracking-parameter spin boxes; the host's preview of those bounds drawn over the frame
// while either is in sight; the camera's bitmap compared with the preview of the bounds it
// holds; the saved tunings kept in the program's settings.

#include "colour/colourbounds.h"
#include "colour/colourpreview.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QObject>
#include <QRect>

#include <array>
#include <functional>
#include <optional>

#include "colour/colourboundseditor.h"
class QDialog;
class QDoubleSpinBox;
class QGraphicsPixmapItem;
class QMainWindow;
class QPushButton;
class QSpinBox;
class RedrawThrottle;
class TuningStore;
struct Tuning;

class ColourBoundsTool : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        // Red min, red max, green min, green max, blue min, blue max.
        std::array<QSpinBox*, 6> bounds{};
        // Red, green, blue range of Track Window, and the noise filter.
        std::array<QSpinBox*, 3> ranges{};
        QSpinBox* noiseFilter = nullptr;
        QDoubleSpinBox* bitmapOpacity = nullptr;
        // Apply and Revert follow this button's enabled state.
        QPushButton* cameraApply = nullptr;
    };
    struct Actions
    {
        std::function<void()> apply;                       // send the spin boxes' bounds
        std::function<void()> revert;                      // spin boxes back to the accepted bounds
        std::function<ColourBounds::Bounds()> cameraBounds; // the bounds the camera last accepted
        std::function<QColor(QRgb markedMean)> markColour;  // the marks' colour over such pixels
        std::function<void(QDialog*)> dialogMade;          // the window of its own, made on first opening
    };

    ColourBoundsTool(QMainWindow* window, QGraphicsPixmapItem* frameLayer, const Controls& controls,
                     const Actions& actions);
    ~ColourBoundsTool() override;

    // Opens the window of its own, made the first time.
    void show();
    // Null until first opened.
    QDialog* dialog() const { return m_dialog; }
    // The window's editor (null until first opened), and the workspace's.
    ColourBoundsEditor* editor() const { return m_editor; }
    ColourBoundsEditor* panelEditor() const { return m_panelEditor; }
    TuningStore* tunings() const { return m_tunings; }

    // The frame layer's picture changed (sent, opened, cleared). The selection stays where it
    // lies within the new picture.
    void frameChanged();
    // A new frame fills in on the frame layer: there is nothing to study until it is whole,
    // when frameChanged() follows.
    void frameArriving();
    // The selection in frame pixels; empty for none.
    void selectionChanged(const QRect& selection);
    // A tracking bitmap came from the camera.
    void bitmapArrived(const Tarsic4_image_data_t& bitmap);

    // The frame as RGB565, and the bounds being edited.
    const QImage& frame565() const { return m_frame; }
    ColourBounds::Bounds bounds() const { return spinBoxBounds(); }

    // The preview's last mask (the frame's size) and counts, for tests and benchmarks.
    const ColourPreview::Mask& preview() const { return m_mask; }
    // The marks' colour changed: drawn anew.
    void marksChanged();
    // Redraws at once if a redraw waits.
    void flushPreview();
    // How often the preview has been drawn, so a benchmark sees a drag answered.
    int redrawCount() const { return m_redraws; }

Q_SIGNALS:
    // The frame layer holds another picture.
    void pictureChanged();
    // The camera's bitmap against the preview of the bounds it holds.
    void bitmapCompared(const ColourPreview::Comparison& comparison);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window of its own and its editor, in step with the workspace's.
    void makeDialog();
    void connectEditor(ColourBoundsEditor* editor);
    ColourBounds::Bounds spinBoxBounds() const;
    void spinBoxChanged();
    void editorChanged(const ColourBounds::Bounds& bounds);
    void redrawPreview();
    void updatePreviewVisibility();
    // One of the editors is on the screen.
    bool inSight() const;
    QList<ColourBoundsEditor*> editors() const;
    Tuning currentTuning() const;
    void loadTuning(const Tuning& tuning);
    void readSettings();
    void writeSettings() const;

    QMainWindow* m_window;
    QGraphicsPixmapItem* m_frameLayer;
    QGraphicsPixmapItem* m_previewItem;
    Controls m_controls;
    Actions m_actions;
    QDialog* m_dialog = nullptr;
    ColourBoundsEditor* m_editor = nullptr;
    QPointer<ColourBoundsEditor> m_panelEditor; // the workspace may delete it first
    TuningStore* m_tunings;
    RedrawThrottle* m_throttle = nullptr;
    QImage m_frame; // RGB565
    // A frame fills in: m_frame is null until it is whole.
    bool m_arriving = false;
    QRect m_selection;
    ColourPreview::Mask m_mask;
    // What a newly made editor is to show: the one switch for both, the last bitmap's comparison.
    bool m_previewShown = true;
    std::optional<ColourPreview::Comparison> m_comparison;
    // The preview's marks are not drawn from the last mask yet.
    bool m_marksStale = false;
    // The spin boxes are being written from the editor: one redraw afterwards is enough.
    bool m_writingSpinBoxes = false;
    bool m_placed = false;
    int m_redraws = 0;
};
