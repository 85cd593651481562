/*
 * Runs the camera's side of a serial line: receive() gathers bytes into lines, handleLine() runs
 * the command a line names, and the reply enters a queue that takeOutput() empties piece by piece.
 * Each queued segment carries its own baud rate and earliest send time, so replies can be delayed
 * or go out at an older rate. A continuous stream is held apart and feeds the queue once it is
 * empty; new input normally ends it. Callers ask msUntilOutput() how long to wait before taking
 * more.
 */
#include "simcamera.h"

#include <chrono>

namespace sim {

namespace {

// A steady clock doesn't jump when the system time is set, which would upset the waits computed
// from it. It serves when the constructor gets no clock.
qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A stream that stops for a while once it has sent so many bytes (its first piece unless
// told), as a camera that stalls and goes on.
class StallingSource : public OutputSource
{
public:
    StallingSource(std::unique_ptr<OutputSource> source, const FaultSpec& fault, Camera::Clock clock)
        : m_source(std::move(source))
        , m_after(std::max<qsizetype>(fault.stallAfter, 1))
        , m_stallMs(fault.stallMs)
        , m_clock(std::move(clock))
    {
    }

    QByteArray next() override
    {
        QByteArray piece = m_source->next();
        m_sent += piece.size();
        // The piece that reaches the limit still goes out whole and the pause follows it: with a
        // limit of 100 and pieces of 60, the stall starts after the second, at 120. The flag keeps
        // it to one stall.
        if (!m_stalled && m_sent >= m_after) {
            m_stalled = true;
            m_resumeAt = m_clock() + m_stallMs;
        }
        return piece;
    }
    // The later time wins, so a source that isn't ready when the stall ends is still waited for.
    qint64 readyAt() const override { return std::max(m_source->readyAt(), m_resumeAt); }
    bool endsOnInput() const override { return m_source->endsOnInput(); }
    bool atEnd() const override { return m_source->atEnd(); }

private:
    std::unique_ptr<OutputSource> m_source;
    qsizetype m_after;
    qint64 m_stallMs;
    Camera::Clock m_clock;
    qsizetype m_sent = 0;
    bool m_stalled = false;
    qint64 m_resumeAt = 0;
};

} // namespace

Camera::Camera(const CameraOptions& options, Clock clock)
    : m_options(options)
    , m_clock(clock ? std::move(clock) : Clock(steadyMs))
    , m_card(options.card)
{
    addLinkCommands();
    addCameraCommands();
    addIoCommands();
    addTrackingCommands();
    addImageCommands();
    addDiskCommands();
    if (options.still)
        holdScene(0);
}

Camera::~Camera() = default;

// Drops half-read input, queued replies and the stream along with the line state, so nothing from
// before the power-up reaches the host. Zero for m_bootUntil means no boot wait.
void Camera::powerUp()
{
    m_baud = ResetBaud;
    m_awaitingBaud = false;
    m_sleep = SleepState::Awake;
    m_demoMode = false;
    m_bootUntil = 0;
    m_line.clear();
    m_lineOverflow = false;
    m_queue.clear();
    m_stream.reset();
    resetModels();
}

// Leaves the queue, the line buffer and the baud rate alone; powerUp() deals with those itself.
void Camera::resetModels()
{
    // What a reset brings back; the card's files and the scripted button presses stay.
    m_registers.reset();
    m_tracking = TrackingSettings();
    m_servos.reset();
    m_pins.reset();
    m_button.resetLatches(now());
    m_led.reset();
    m_monitor = Monitor();
    m_card.reset();
}

Picture Camera::capture()
{
    const qint64 t = sceneTime();
    // Goes before the Picture, with the same t, because the picture is built from these registers.
    followLight(m_registers, m_scene, t);
    // The noise changes with every frame the sensor delivers; a held scene holds it too.
    return Picture(m_scene, t, m_registers, m_servos.viewX(), m_servos.viewY(), quint32(t / FrameIntervalMs));
}

// Has effects beyond its result: LED and servos are updated from what was measured. The image is
// captured before steer(), so a servo movement can show in a later frame at the earliest.
Camera::TrackingFrame Camera::trackFrame()
{
    TrackingImage image(capture(), m_tracking.ycbcr);
    TrackingMask mask(image, m_tracking);
    const TrackingResult result = measure(mask);
    m_led.setTracking(result.pixels > 0);
    m_servos.steer(result);
    return {std::move(image), std::move(mask), result};
}

QByteArray Camera::versionText() const
{
    // Firmware 102 gives "1", a dot and "2" padded to "02": "Tarsic4 v1.02".
    return QByteArray("Tarsic4 v") + QByteArray::number(m_options.firmware / 100) + '.'
        + QByteArray::number(m_options.firmware % 100).rightJustified(2, '0');
}

QByteArray Camera::messageLines() const
{
    if (!m_options.messages)
        return {};
    return QByteArrayLiteral("MSG sensor warm\rMSG card idle\r");
}

bool Camera::isBooting() const
{
    return now() < m_bootUntil;
}

// A line may arrive spread over several calls, since m_line keeps the unfinished part between
// them.
void Camera::receive(QByteArrayView bytes, bool atLineRate)
{
    if (m_hungUp || bytes.isEmpty())
        return;
    if (isSendingTransfer())
        return; // busy: what the host sends meanwhile is lost
    // Any activity on the line, even noise at a wrong rate, ends a stream and wakes the camera.
    m_stream.reset();
    if (!atLineRate) {
        m_sleep = SleepState::Awake;
        return;
    }
    for (char c : bytes) {
        // Tested for each byte: if a command in these bytes starts a boot, the rest of them is
        // dropped.
        if (isBooting())
            return;
        if (m_sleep != SleepState::Awake) {
            m_sleep = SleepState::Awake; // the waking byte is lost
            continue;
        }
        // Skipping line feeds lets a host end its lines with CR LF as well as CR.
        if (c == '\0' || c == '\n')
            continue;
        if (c == '\r') {
            // Copied and cleared first, so the buffer is already empty while the command runs.
            const QByteArray line = m_line;
            const bool overflow = m_lineOverflow;
            m_line.clear();
            m_lineOverflow = false;
            // A line that was too long gets a single NCK at its end; its kept beginning is not run
            // as a command.
            if (overflow) {
                Reply reply;
                reply.nck();
                enqueue(reply, m_baud);
            } else {
                handleLine(line);
            }
            continue;
        }
        if (m_line.size() < MaxLineLength)
            m_line.append(c);
        else
            m_lineOverflow = true;
    }
}

void Camera::handleLine(const QByteArray& line)
{
    // Saved before the handler runs, so a command that changes m_baud is still answered at the
    // rate it arrived at.
    const qint32 commandBaud = m_baud;
    Reply reply = newReply();
    // While a new rate awaits confirmation, the line's text is not looked at: its arrival is what
    // counts.
    if (m_awaitingBaud) {
        confirmBaud(reply);
        enqueue(reply, m_baud);
        return;
    }
    QList<QByteArray> words;
    if (!splitWords(line, &words)) {
        Reply rejected;
        rejected.nck();
        enqueue(rejected, commandBaud);
        return;
    }
    if (words.isEmpty()) {
        reply.prompt();
        enqueue(reply, commandBaud);
        return;
    }
    const QByteArray name = words.takeFirst();
    // Looked up before the command table, so a fault can also be scripted for a name the camera
    // doesn't know.
    const std::optional<FaultSpec> fault = m_faults.take(name);
    if (fault && replacesCommand(fault->kind)) {
        substitute(*fault, reply);
        enqueue(reply, commandBaud);
        return;
    }
    // Remembered to tell a stream this command starts from one that was already running.
    const OutputSource* streamBefore = m_stream.get();
    if (const Handler* handler = m_commands.find(name))
        (*handler)(words, reply);
    else
        reply = Reply().nck();
    // A stall wraps the new stream; if the command started none, the fault is applied to the reply
    // instead.
    if (fault && fault->kind == Fault::Stall && m_stream && m_stream.get() != streamBefore)
        m_stream = std::make_unique<StallingSource>(std::move(m_stream), *fault, m_clock);
    else if (fault)
        damage(*fault, reply);
    enqueue(reply, commandBaud);
}

void Camera::enqueue(const Reply& reply, qint32 commandBaud)
{
    // Read once, so all delays count from the same moment: segments with delays 0 and 200 become
    // ready at t and t + 200.
    const qint64 t = now();
    for (const Segment& s : reply.segments()) {
        // Segments without bytes are still queued if they carry a flush or a hang-up.
        if (s.bytes.isEmpty() && !s.hangUp && !s.flushInput)
            continue;
        Pending p;
        p.bytes = s.bytes;
        p.baud = s.baud ? s.baud : commandBaud;
        p.readyAt = t + s.delayMs;
        p.flushInput = s.flushInput;
        p.hangUp = s.hangUp;
        m_queue.push_back(std::move(p));
    }
}

void Camera::startStream(std::unique_ptr<OutputSource> source)
{
    m_stream = std::move(source);
}

// Returns -1 when there is nothing to wait for and 0 when output is due. The queue's head decides
// even if later entries or the stream are ready sooner.
qint64 Camera::msUntilOutput() const
{
    if (m_hungUp)
        return -1;
    if (!m_queue.empty())
        return std::max<qint64>(0, m_queue.front().readyAt - now());
    return m_stream ? std::max<qint64>(0, m_stream->readyAt() - now()) : -1;
}

OutputChunk Camera::takeOutput(qsizetype maxBytes)
{
    OutputChunk chunk;
    if (m_hungUp)
        return chunk;
    // One piece is fetched at a time and passes through the queue, so replies already waiting go
    // out before it.
    if (m_queue.empty() && m_stream && m_stream->readyAt() <= now()) {
        QByteArray piece = m_stream->next();
        const bool dry = piece.isEmpty();
        if (!dry) {
            Pending p;
            p.bytes = std::move(piece);
            p.baud = m_baud;
            p.readyAt = now();
            m_queue.push_back(std::move(p));
        }
        // Done with its last piece, the camera hears a command that follows it at once.
        if (dry || m_stream->atEnd())
            m_stream.reset();
    }
    if (m_queue.empty() || m_queue.front().readyAt > now())
        return chunk;
    Pending& head = m_queue.front();
    // A long entry leaves in parts: 10 bytes with maxBytes 4 go as 4, 4 and 2, with offset moving
    // to 4, 8 and 10. A negative maxBytes counts as 0.
    const qsizetype n = std::min(std::max<qsizetype>(maxBytes, 0), head.bytes.size() - head.offset);
    chunk.bytes = head.bytes.mid(head.offset, n);
    chunk.baud = head.baud;
    chunk.flushInputFirst = head.flushInput;
    // Cleared so that just the first part of a split entry asks for the flush; the hang-up
    // likewise waits for the last part.
    head.flushInput = false;
    head.offset += n;
    if (head.offset == head.bytes.size()) {
        chunk.hangUpAfter = head.hangUp;
        m_queue.pop_front();
        if (chunk.hangUpAfter) {
            m_hungUp = true;
            m_queue.clear();
            m_stream.reset();
        }
    }
    return chunk;
}

// Drops queued output, including a hang-up in it, but leaves a running stream in place.
void Camera::discardOutput()
{
    m_queue.clear();
}

qint32 Camera::lineRate() const
{
    // The head's rate comes first because a queued reply may still have to go out at the rate from
    // before a change.
    return m_queue.empty() ? m_baud : m_queue.front().baud;
}

} // namespace sim
