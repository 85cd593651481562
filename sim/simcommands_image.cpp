// Frames and the tracking bitmap: sent over the line, or dumped as files onto the card.
#include "simcamera.h"
#include "simimagefile.h"

namespace sim {

namespace {

// The card takes this many bytes a millisecond; a dump's prompt waits for the write.
constexpr qint64 CardBytesPerMs = 2000;

// A frame column by column: a header, the column's pixels top to bottom as RGB565 low
// byte first, a carriage return; after the last column the prompt. The picture is taken
// when the command arrives, so a slow line still gets one consistent frame.
class FrameStream : public OutputSource
{
public:
    FrameStream(Picture picture, int hShift, int vShift, QByteArray header)
        : m_picture(std::move(picture))
        , m_hShift(hShift)
        , m_vShift(vShift)
        , m_header(std::move(header))
    {
    }

    QByteArray next() override
    {
        const int width = Picture::Width >> m_hShift;
        const int height = Picture::Height >> m_vShift;
        if (m_column > width)
            return {};
        if (m_column++ == width)
            return ":";
        QByteArray out = m_header;
        out.reserve(m_header.size() + 2 * height + 1);
        for (int y = 0; y < height; ++y) {
            const quint16 p = toRgb565(m_picture.pixel(m_column - 1, y, m_hShift, m_vShift));
            out.append(char(p & 0xff)).append(char(p >> 8));
        }
        out.append('\r');
        return out;
    }

    bool endsOnInput() const override { return false; }
    bool atEnd() const override { return m_column > (Picture::Width >> m_hShift); }

private:
    Picture m_picture;
    int m_hShift;
    int m_vShift;
    QByteArray m_header;
    int m_column = 0;
};

} // namespace

void Camera::addImageCommands()
{
    // Resolution codes 0 ... 3: 640 >> h by 480 >> v.
    const auto resolution = [](const Args& args) { return toIntegers(args, 2, 0, 3); };
    // A still bitmap; it is no tracking frame, so the LED and the servos stay as they are.
    const auto bitmap = [this] { return TrackingMask(TrackingImage(capture(), m_tracking.ycbcr), m_tracking).bitmap(); };

    m_commands.add("SF", [this, resolution](const Args& args, Reply& reply) {
        const std::optional<QList<int>> r = resolution(args);
        if (!r) {
            reply.nck();
            return;
        }
        const QByteArray header = firmware() <= 101 ? "DAT:" : "DAT: ";
        reply.ack().messages();
        startStream(std::make_unique<FrameStream>(capture(), r->at(0), r->at(1), header));
    });
    m_commands.add("SB", [bitmap](const Args& args, Reply& reply) {
        if (!args.isEmpty()) {
            reply.nck();
            return;
        }
        reply.ack().messages().raw(bitmap()).raw("\r").prompt();
    });

    // Dumps go into the card's current folder under the next free number.
    const auto dump = [this](Reply& reply, const QByteArray& prefix, int digits, const QByteArray& data) {
        QByteArray name;
        if (const int code = m_card.writeNumbered(prefix, digits, "BMP", data, &name)) {
            reply.error(code);
            return;
        }
        reply.ack().messages().startSegment(data.size() / CardBytesPerMs).prompt();
    };
    m_commands.add("DF", [this, resolution, dump](const Args& args, Reply& reply) {
        const std::optional<QList<int>> r = resolution(args);
        if (!r) {
            reply.nck();
            return;
        }
        dump(reply, "FRAME", 3, frameFile(capture(), r->at(0), r->at(1)));
    });
    m_commands.add("DB", [bitmap, dump](const Args& args, Reply& reply) {
        if (!args.isEmpty()) {
            reply.nck();
            return;
        }
        dump(reply, "BITMAP", 2, bitmapFile(bitmap()));
    });
}

} // namespace sim
