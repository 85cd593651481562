// Colour tracking, statistics and histograms: their settings, the bounds and window, the
// stream modes, and the streams themselves.
#include "simcamera.h"

#include <optional>

namespace sim {

namespace {

enum class Packet { Tracking, Statistics, Histogram };

// One packet a tracking frame (with fast streams, one whenever the line is free, each from
// the latest tracking frame: the sensor makes no more of them), made when the line has room
// for it. Switching mode alternates tracking and statistics packets, line
// mode follows each with the frame's bitmap, poll mode sends one frame's packets and then
// the prompt.
class PacketStream : public OutputSource
{
public:
    PacketStream(Camera& camera, Packet first, int channel = 0, int exponent = 0)
        : m_camera(camera)
        , m_next(first)
        , m_channel(channel)
        , m_exponent(exponent)
    {
    }

    QByteArray next() override
    {
        if (m_done)
            return {};
        const qint64 now = m_camera.clockMs();
        m_readyAt = m_camera.fastStreams() ? 0 : now + Camera::FrameIntervalMs;
        const TrackingSettings& settings = m_camera.tracking();
        if (!m_frame || !m_camera.fastStreams() || now - m_frameAt >= Camera::FrameIntervalMs) {
            m_frame.emplace(m_camera.trackFrame());
            m_frameAt = now;
        }
        const Camera::TrackingFrame& frame = *m_frame;
        QByteArray out;
        switch (m_next) {
        case Packet::Tracking:
            out = trackingPacket(frame.result);
            break;
        case Packet::Statistics:
            out = statisticsPacket(statistics(frame.image, settings.window));
            break;
        case Packet::Histogram:
            out = histogramPacket(histogram(frame.image, frame.mask, settings, m_channel, m_exponent));
            break;
        }
        if (settings.lineMode)
            out += bitmapPacket(frame.mask.bitmap());
        if (settings.switchingMode && m_next != Packet::Histogram)
            m_next = m_next == Packet::Tracking ? Packet::Statistics : Packet::Tracking;
        if (settings.pollMode) {
            out += ':';
            m_done = true;
        }
        return out;
    }

    qint64 readyAt() const override { return m_readyAt; }

private:
    Camera& m_camera;
    Packet m_next;
    int m_channel;
    int m_exponent;
    qint64 m_readyAt = 0;
    bool m_done = false;
    std::optional<Camera::TrackingFrame> m_frame;
    qint64 m_frameAt = 0;
};

std::optional<Bounds> toBounds(const Args& args)
{
    const std::optional<QList<int>> v = toIntegers(args, 6, 0, 255);
    if (!v)
        return std::nullopt;
    Bounds b;
    for (int ch = 0; ch < 3; ++ch) {
        b.min[size_t(ch)] = v->at(2 * ch);
        b.max[size_t(ch)] = v->at(2 * ch + 1);
    }
    return TrackingSettings::validBounds(b) ? std::optional<Bounds>(b) : std::nullopt;
}

std::optional<Window> toWindow(const Args& args)
{
    const std::optional<QList<int>> v = toIntegers(args, 4, 0, 255);
    if (!v)
        return std::nullopt;
    const Window w{v->at(0), v->at(1), v->at(2), v->at(3)};
    return TrackingSettings::validWindow(w) ? std::optional<Window>(w) : std::nullopt;
}

QByteArray boundsText(const Bounds& b)
{
    QByteArrayList words;
    for (int ch = 0; ch < 3; ++ch)
        words << QByteArray::number(b.min[size_t(ch)]) << QByteArray::number(b.max[size_t(ch)]);
    return words.join(' ');
}

} // namespace

void Camera::addTrackingCommands()
{
    CommandTable& t = m_commands;
    const auto flag = [this](const QByteArray& name, bool TrackingSettings::*member) {
        m_commands.addSetting(name, 1, 0, 1, [this, member](const QList<int>& v) {
            m_tracking.*member = v[0];
            return true;
        });
    };
    flag("PM", &TrackingSettings::pollMode);
    flag("LM", &TrackingSettings::lineMode);
    flag("SM", &TrackingSettings::switchingMode);
    flag("CT", &TrackingSettings::ycbcr);
    flag("HT", &TrackingSettings::histogramTracking);
    flag("IF", &TrackingSettings::inverted);
    t.addSetting("NF", 1, 0, 255, [this](const QList<int>& v) {
        m_tracking.noiseThreshold = v[0];
        return true;
    });

    // Without values ST and SW bring back the defaults: every colour, the whole image.
    t.add("ST", [this](const Args& args, Reply& reply) {
        const std::optional<Bounds> b = args.isEmpty() ? Bounds() : toBounds(args);
        if (!b) {
            reply.nck();
            return;
        }
        m_tracking.bounds = *b;
        reply.done();
    });
    t.add("SW", [this](const Args& args, Reply& reply) {
        const std::optional<Window> w = args.isEmpty() ? Window() : toWindow(args);
        if (!w) {
            reply.nck();
            return;
        }
        m_tracking.window = *w;
        reply.done();
    });
    t.add("GT", [this](const Args& args, Reply& reply) {
        if (!args.isEmpty()) {
            reply.nck();
            return;
        }
        reply.answer(boundsText(m_tracking.bounds));
    });
    t.add("GW", [this](const Args& args, Reply& reply) {
        if (!args.isEmpty()) {
            reply.nck();
            return;
        }
        const Window& w = m_tracking.window;
        reply.answer(QByteArray::number(w.x1) + ' ' + QByteArray::number(w.y1) + ' ' + QByteArray::number(w.x2) + ' '
                     + QByteArray::number(w.y2));
    });

    // TC with values tracks those bounds and keeps them, as ST would.
    t.add("TC", [this](const Args& args, Reply& reply) {
        const std::optional<Bounds> b = args.isEmpty() ? m_tracking.bounds : toBounds(args);
        if (!b) {
            reply.nck();
            return;
        }
        m_tracking.bounds = *b;
        reply.ack().messages();
        startStream(std::make_unique<PacketStream>(*this, Packet::Tracking));
    });
    // TW takes the colour at the window's centre, keeps the bounds around it, and tracks them.
    t.add("TW", [this](const Args& args, Reply& reply) {
        const std::optional<QList<int>> v = toIntegers(args, 3, 0, 255);
        if (!v) {
            reply.nck();
            return;
        }
        const TrackingImage image(capture(), m_tracking.ycbcr);
        m_tracking.bounds = boundsAround(image, m_tracking.window, {v->at(0), v->at(1), v->at(2)});
        reply.ack().messages();
        startStream(std::make_unique<PacketStream>(*this, Packet::Tracking));
    });
    t.add("GM", [this](const Args& args, Reply& reply) {
        if (!args.isEmpty()) {
            reply.nck();
            return;
        }
        reply.ack().messages();
        startStream(std::make_unique<PacketStream>(*this, Packet::Statistics));
    });
    // Channel 0 ... 2 (in the tracking colour space), 2^bins bins with bins 0 ... 6.
    t.add("GH", [this](const Args& args, Reply& reply) {
        const std::optional<QList<int>> v = toIntegers(args, 2, 0, 6);
        if (!v || v->at(0) > 2) {
            reply.nck();
            return;
        }
        reply.ack().messages();
        startStream(std::make_unique<PacketStream>(*this, Packet::Histogram, v->at(0), v->at(1)));
    });
}

} // namespace sim
