#pragma once

// The colour-bounds editor: the picture's colours on three planes (red-green, green-blue,
// blue-red) with the six bounds as a rectangle in each, numbers of pixels within them, Apply
// and Revert, the camera's bitmap against the host's preview, and saved tunings. Compact, as
// the workspace beside the picture holds it: the planes, the numbers, Apply and Revert, the
// comparison in words.

#include "colour/colourbounds.h"
#include "colour/colourplane.h"
#include "colour/colourpreview.h"
#include "colour/tunings.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class ColourBoundsEditor : public QWidget
{
    Q_OBJECT

public:
    enum class Layout { Full, Compact };
    // `store` may be null for the compact layout, which has no tunings.
    explicit ColourBoundsEditor(TuningStore* store, Layout layout = Layout::Full, QWidget* parent = nullptr);

    // Shows bounds set elsewhere (the spin boxes); emits nothing.
    void setBounds(const ColourBounds::Bounds& bounds);
    ColourBounds::Bounds bounds() const { return m_bounds; }

    // The pixels the planes show: the selection's when there is one, else the whole frame.
    void setPixels(const QImage& rgb565, const QRect& selection);
    void setCounts(const ColourPreview::Counts& frame, const ColourPreview::Counts& selection);
    // In place of the counts while a frame fills in.
    void showFrameArriving();
    // The camera's latest bitmap against the preview; null before any bitmap came.
    void setComparison(const ColourPreview::Comparison* comparison);
    void setCameraControlsEnabled(bool enabled);
    bool previewShown() const;
    void setPreviewShown(bool shown);

    // The parts of a tuning that live outside the editor: read when saving, set when loading.
    void setTuningAccess(std::function<Tuning()> current, std::function<void(const Tuning&)> load);

    ColourPlane* plane(int index) const { return m_planes[size_t(index)]; }

Q_SIGNALS:
    // The user dragged in a plane or loaded a tuning.
    void boundsEdited(const ColourBounds::Bounds& bounds);
    void applyRequested();
    void revertRequested();
    void previewShownChanged(bool shown);

private:
    void planeDragged(int index, const ColourPlane::Span& across, const ColourPlane::Span& upwards);
    QWidget* makeTunings();
    void showBoundsText();
    void refreshTuningNames(const QString& current = QString());
    void saveTuning();
    void loadTuning();
    void deleteTuning();
    void exportTunings();
    void importTunings();

    TuningStore* m_store;
    Layout m_layout;
    ColourBounds::Bounds m_bounds;
    std::array<ColourPlane*, 3> m_planes{};
    QLabel* m_boundsText;
    QLabel* m_countsText;
    QLabel* m_comparisonPicture = nullptr;
    QLabel* m_comparisonText;
    QCheckBox* m_showPreview;
    QPushButton* m_apply;
    QPushButton* m_revert;
    QComboBox* m_tuningNames = nullptr;
    QPushButton* m_loadTuning = nullptr;
    QPushButton* m_deleteTuning = nullptr;
    QPushButton* m_exportTunings = nullptr;
    std::function<Tuning()> m_currentTuning;
    std::function<void(const Tuning&)> m_loadTuningParts;
};
