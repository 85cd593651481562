#pragma once

#include <QWidget>

// Holds one widget at a fixed aspect ratio: as large as the frame allows, centred in it, so
// that a picture of that shape fills its view whatever room the layout gives.
class AspectFrame : public QWidget
{
    Q_OBJECT

public:
    // Takes `child` over, `width` by `height` being the shape it keeps.
    AspectFrame(QWidget* child, int width, int height, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The child has its new size.
    void childResized();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_child;
    int m_width;
    int m_height;
};
