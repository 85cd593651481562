#pragma once

// The colour-bounds editor: the picture's colours on three planes (red-green, green-blue,
// blue-red) with the six bounds as a rectangle in each, numbers of pixels within them, Apply
// and Revert, the camera's bitmap against the host's preview, and saved tunings.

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
    explicit ColourBoundsEditor(TuningStore* store, QWidget* parent = nullptr);

    // Shows bounds set elsewhere (the spin boxes); emits nothing.
    void setBounds(const ColourBounds::Bounds& bounds);
    ColourBounds::Bounds bounds() const { return m_bounds; }

    // The pixels the planes show: the selection's when there is one, else the whole frame.
    void setPixels(const QImage& rgb565, const QRect& selection);
    void setCounts(const ColourPreview::Counts& frame, const ColourPreview::Counts& selection);
    // The camera's latest bitmap against the preview; null before any bitmap came.
    void setComparison(const ColourPreview::Comparison* comparison);
    void setCameraControlsEnabled(bool enabled);
    bool previewShown() const;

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
    void showBoundsText();
    void refreshTuningNames(const QString& current = QString());
    void saveTuning();
    void loadTuning();
    void deleteTuning();
    void exportTunings();
    void importTunings();

    TuningStore* m_store;
    ColourBounds::Bounds m_bounds;
    std::array<ColourPlane*, 3> m_planes{};
    QLabel* m_boundsText;
    QLabel* m_countsText;
    QLabel* m_comparisonPicture;
    QLabel* m_comparisonText;
    QCheckBox* m_showPreview;
    QPushButton* m_apply;
    QPushButton* m_revert;
    QComboBox* m_tuningNames;
    QPushButton* m_loadTuning;
    QPushButton* m_deleteTuning;
    QPushButton* m_exportTunings;
    std::function<Tuning()> m_currentTuning;
    std::function<void(const Tuning&)> m_loadTuningParts;
};
