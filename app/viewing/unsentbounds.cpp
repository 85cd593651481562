/*
 * Builds a hidden panel that holds one set of colour bounds until it is sent or discarded. keep()
 * stores and shows them; both buttons lead to drop(), but the sending one gets there only when the
 * host reports success. Whether something waits is told by m_bounds, and changed() goes out once
 * it and the panel agree.
 */
#include "viewing/unsentbounds.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

UnsentBounds::UnsentBounds(const Host& host, QObject* parent) : QObject(parent), m_host(host)
{
    // Made without a parent and not deleted here, so whoever takes widget() into a layout becomes
    // its owner.
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("unsentBounds"));
    frame->setFrameShape(QFrame::StyledPanel);
    m_widget = frame;
    m_text = new QLabel(frame);
    m_text->setObjectName(QStringLiteral("unsentBoundsText"));
    m_text->setWordWrap(true);
    m_apply = new QPushButton(tr("Send to Camera"), frame);
    m_apply->setObjectName(QStringLiteral("unsentBoundsApply"));
    m_apply->setToolTip(tr("Sends the bounds taught before connecting to the camera"));
    m_discard = new QPushButton(tr("Discard"), frame);
    m_discard->setObjectName(QStringLiteral("unsentBoundsDiscard"));
    m_discard->setToolTip(tr("Keeps the camera's bounds and forgets the taught ones"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_apply);
    buttons->addWidget(m_discard);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    m_widget->hide();

    connect(m_apply, &QPushButton::clicked, this, &UnsentBounds::apply);
    connect(m_discard, &QPushButton::clicked, this, &UnsentBounds::drop);
}

QString UnsentBounds::text() const
{
    return m_text->text();
}

// A second call replaces the bounds already waiting; there is no queue.
void UnsentBounds::keep(const ColourBounds::Bounds& b)
{
    m_bounds = b;
    m_text->setText(tr("Taught before connecting, not sent yet: red %1-%2, green %3-%4, blue %5-%6. The camera "
                       "holds the bounds shown above.")
                        .arg(b.redMin)
                        .arg(b.redMax)
                        .arg(b.greenMin)
                        .arg(b.greenMax)
                        .arg(b.blueMin)
                        .arg(b.blueMax));
    m_widget->show();
    Q_EMIT changed();
}

void UnsentBounds::drop()
{
    // Dropping when nothing waits stays silent, with no changed().
    if (!m_bounds)
        return;
    m_bounds.reset();
    m_widget->hide();
    Q_EMIT changed();
}

// The host reads the stored bounds by reference, so they are cleared only after its call has
// returned.
void UnsentBounds::apply()
{
    // Still offered when they did not go, so that Apply can be pressed again.
    if (m_bounds && m_host.apply(*m_bounds))
        drop();
}
