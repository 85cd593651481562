#pragma once

// Zoom and pan for the Viewing tab's image view. The mouse wheel and Zoom In / Zoom Out
// (Ctrl+plus, Ctrl+minus) zoom around the pointer, the middle button drags the picture,
// Fit Picture (Ctrl+0) shows the whole picture again. The left button stays the view's
// own, so the rubber-band selection works at any zoom.

#include <QCursor>
#include <QObject>
#include <QPoint>
#include <QSizeF>

class QAction;
class QGraphicsView;

class ImageViewZoom : public QObject
{
    Q_OBJECT

public:
    // Watches the view's viewport; the view owns this object.
    explicit ImageViewZoom(QGraphicsView* view);

    // The scene rectangle changed or the viewport was resized. The whole picture is shown again,
    // unless the user zoomed into a picture that keeps its size (a live view's next frame).
    void refit();
    // Scales by factor around a point of the viewport; never below the fitted scale.
    void zoomBy(double factor, const QPoint& around);
    void zoomIn();
    void zoomOut();
    void fit();

    bool fitted() const { return m_fitted; }
    // Viewport pixels per scene unit.
    double scale() const;

    QAction* zoomInAction() const { return m_zoomIn; }
    QAction* zoomOutAction() const { return m_zoomOut; }
    QAction* fitAction() const { return m_fit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double fittedScale() const;
    // The pointer when it is over the viewport, else the viewport's centre.
    QPoint keyboardAnchor() const;
    void scrollBy(const QPoint& delta);

    QGraphicsView* m_view;
    // The watched viewport, known without asking the view: the view is partly destroyed when
    // its viewport's last events arrive.
    QWidget* m_viewport;
    QAction* m_zoomIn;
    QAction* m_zoomOut;
    QAction* m_fit;
    bool m_fitted = true;
    // The size of the scene rectangle the user zoomed into.
    QSizeF m_zoomedSize;
    bool m_panning = false;
    QPoint m_panFrom;
    bool m_hadCursor = false;
    QCursor m_cursorBefore;
};
