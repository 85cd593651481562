// The micro SD card's commands. A command with the wrong number of arguments is rejected;
// what the card finds wrong comes back as an error report after the acknowledgement.
#include "simcamera.h"

namespace sim {

namespace {

// Formatting takes the card a moment.
constexpr qint64 FormatMs = 300;

// Upper-case digits without padding, then a small h: 41 gives "29h" and 0 gives "0h". The suffix
// is added after toUpper() so that it stays small.
QByteArray hex(quint32 v)
{
    return QByteArray::number(v, 16).toUpper() + 'h';
}

} // namespace

// Every handler checks the number of words before it touches the card, so a malformed command
// changes nothing there. After that, a code other than 0 from the card goes to reply.error(), and
// 0 leads to the normal answer.
void Camera::addDiskCommands()
{
    // A card command of `count` words (paths and texts, quoted or not) that answers with
    // the prompt when the card did it.
    const auto action = [this](const QByteArray& name, qsizetype count, std::function<int(const Args&)> run) {
        // Both count and run are captured by value, since the handler is called long after
        // action() has returned.
        m_commands.add(name, [count, run](const Args& args, Reply& reply) {
            if (args.size() != count) {
                reply.nck();
                return;
            }
            if (const int code = run(args))
                reply.error(code);
            else
                reply.done();
        });
    };
    action("CD", 1, [this](const Args& a) { return m_card.changeDirectory(a[0]); });
    action("MK", 1, [this](const Args& a) { return m_card.makeDirectory(a[0]); });
    action("RM", 1, [this](const Args& a) { return m_card.remove(a[0]); });
    action("MV", 2, [this](const Args& a) { return m_card.move(a[0], a[1]); });
    action("PL", 2, [this](const Args& a) { return m_card.appendLine(a[0], a[1]); });
    action("UM", 0, [this](const Args&) { return m_card.unmount(); });

    m_commands.add("CA", [this](const Args& args, Reply& reply) {
        // Only the length of the second word is checked here, six characters; what they say is
        // left to changeAttributes(), whose objections come back as an error code and not as a
        // rejection.
        if (args.size() != 2 || args[1].size() != 6) {
            reply.nck();
            return;
        }
        if (const int code = m_card.changeAttributes(args[0], args[1]))
            reply.error(code);
        else
            reply.done();
    });
    // Does not use action() because the prompt belongs in a segment of its own, started with
    // FormatMs after the acknowledgement. A failed format reports its error without that segment.
    m_commands.add("FM", [this](const Args& args, Reply& reply) {
        if (!args.isEmpty()) {
            reply.nck();
            return;
        }
        if (const int code = m_card.format())
            reply.error(code);
        else
            reply.ack().messages().startSegment(FormatMs).prompt();
    });
    // LS lists the current folder, or the one named.
    m_commands.add("LS", [this](const Args& args, Reply& reply) {
        if (args.size() > 1) {
            reply.nck();
            return;
        }
        QList<Card::Entry> entries;
        // value(0) gives an empty name when no word was sent, where args[0] would be out of range.
        // The whole list is fetched before the acknowledgement, so an error never follows a partly
        // sent listing.
        if (const int code = m_card.list(args.value(0), &entries)) {
            reply.error(code);
            return;
        }
        reply.ack().messages();
        for (const Card::Entry& e : entries)
            reply.line(Card::listingLine(e));
        reply.prompt();
    });
    m_commands.add("PR", [this](const Args& args, Reply& reply) {
        if (args.size() != 1) {
            reply.nck();
            return;
        }
        QByteArray data;
        if (const int code = m_card.read(args[0], &data)) {
            reply.error(code);
            return;
        }
        // The size goes out as a line before the contents, because the raw bytes may hold any
        // character and the receiver needs the count to know where they end. For a file of 5 bytes
        // that line is "5".
        reply.ack().messages().line(QByteArray::number(data.size())).raw(data).prompt();
    });
    m_commands.add("DI", [this](const Args& args, Reply& reply) {
        if (!args.isEmpty()) {
            reply.nck();
            return;
        }
        Card::Information i;
        if (const int code = m_card.information(&i)) {
            reply.error(code);
            return;
        }
        // Label and type are quoted, so a blank in either does not split the field. The order of
        // the eight fields is part of the answer's format: the signature and volume id in hex, the
        // four counts in decimal.
        reply.answer('"' + i.label + "\" \"" + i.type + "\" " + hex(i.signature) + ' ' + hex(i.volumeId) + ' '
                     + QByteArray::number(i.dataSectors) + ' ' + QByteArray::number(i.bytesPerSector) + ' '
                     + QByteArray::number(i.sectorsPerCluster) + ' ' + QByteArray::number(i.clusters));
    });
    m_commands.add("DS", [this](const Args& args, Reply& reply) {
        if (!args.isEmpty()) {
            reply.nck();
            return;
        }
        quint32 freeSectors = 0, usedSectors = 0;
        if (const int code = m_card.space(&freeSectors, &usedSectors)) {
            reply.error(code);
            return;
        }
        // Free sectors come first, then used ones, both in decimal.
        reply.answer(QByteArray::number(freeSectors) + ' ' + QByteArray::number(usedSectors));
    });
}

} // namespace sim
