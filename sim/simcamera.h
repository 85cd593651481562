#pragma once

#include "simcard.h"
#include "simcommandtable.h"
#include "simfaults.h"
#include "simoutput.h"
#include "simperipherals.h"
#include "simreply.h"
#include "simscene.h"
#include "simsensor.h"
#include "simtracking.h"

#include <QByteArray>
#include <QByteArrayView>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace sim {

enum class SleepState { Awake, Light, Deep };

struct CameraOptions {
    int firmware = 102;    // 100 ... 103
    bool messages = false; // "MSG" lines in replies, where the host skips them
    int bootMs = 60;       // input is dropped this long after a reset
    // Streams send their next packet as soon as the line has room for it, not one per
    // tracking frame: for measuring how a host copes with more packets than a camera sends.
    bool fastStreams = false;
    bool still = false;    // the scene holds still (the sensor's noise stays the same too)
    CardOptions card;
};

// The camera without a transport: bytes in, tagged with whether they came at the camera's
// line rate; output pulled by the line as it drains, each chunk tagged with its rate.
// Not thread-safe; one owner drives it.
class Camera
{
public:
    // Monotonic milliseconds.
    using Clock = std::function<qint64()>;

    static constexpr qint32 ResetBaud = 19200;
    static constexpr int MaxLineLength = 255;
    // The sensor delivers a tracking frame this often; streams send a packet per frame.
    static constexpr qint64 FrameIntervalMs = 33;

    explicit Camera(const CameraOptions& options = {}, Clock clock = {});
    ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    void receive(QByteArrayView bytes, bool atLineRate);

    // -1: nothing to send; 0: output ready; > 0: milliseconds until it is.
    qint64 msUntilOutput() const;
    // At most maxBytes of the output that is ready now.
    OutputChunk takeOutput(qsizetype maxBytes);
    // Nobody is listening: the queued replies are lost (a running stream goes on).
    void discardOutput();

    // The rate the camera's line runs at now: that of the reply going out, else the set one.
    qint32 lineRate() const;
    qint32 baudRate() const { return m_baud; }
    int firmware() const { return m_options.firmware; }
    bool fastStreams() const { return m_options.fastStreams; }
    void setFastStreams(bool on) { m_options.fastStreams = on; }
    QByteArray versionText() const; // "Tarsic4 v1.02"
    SleepState sleepState() const { return m_sleep; }
    bool demoMode() const { return m_demoMode; }
    bool isBooting() const;
    bool isStreaming() const { return m_stream != nullptr; }
    // A frame is going out; the camera hears nothing until it is done.
    bool isSendingTransfer() const { return m_stream && !m_stream->endsOnInput(); }
    bool hasHungUp() const { return m_hungUp; }

    bool messagesEnabled() const { return m_options.messages; }
    void setMessagesEnabled(bool on) { m_options.messages = on; }
    QByteArray messageLines() const;

    FaultPlan& faults() { return m_faults; }
    CommandTable& commands() { return m_commands; }

    // Streams the source's pieces at the current rate until it runs dry or any byte arrives.
    void startStream(std::unique_ptr<OutputSource> source);

    qint64 clockMs() const { return now(); }

    // The world in front of the lens; its time is the camera's clock unless held.
    Scene& scene() { return m_scene; }
    void holdScene(qint64 timeMs) { m_sceneHeldAt = timeMs; }
    void releaseScene() { m_sceneHeldAt.reset(); }
    qint64 sceneTime() const { return m_sceneHeldAt ? *m_sceneHeldAt : now(); }

    SensorRegisters& registers() { return m_registers; }
    TrackingSettings& tracking() { return m_tracking; }
    Servos& servos() { return m_servos; }
    Pins& pins() { return m_pins; }
    Button& button() { return m_button; }
    Led& led() { return m_led; }
    Monitor& monitor() { return m_monitor; }
    Card& card() { return m_card; }

    // What the sensor sees now, through the current settings and where the servos point.
    Picture capture();
    // One tracking frame: tracks, and lets the LED and automatic pan and tilt follow.
    struct TrackingFrame;
    TrackingFrame trackFrame();

    // Back to the state after power-up (19200 baud, awake, nothing queued).
    void powerUp();

private:
    struct Pending {
        QByteArray bytes;
        qsizetype offset = 0;
        qint32 baud = 0;
        qint64 readyAt = 0;
        bool flushInput = false;
        bool hangUp = false;
    };

    qint64 now() const { return m_clock(); }
    void handleLine(const QByteArray& line);
    void enqueue(const Reply& reply, qint32 commandBaud);
    Reply newReply() const { return Reply(messageLines()); }

    // Link commands (simlinkcommands.cpp).
    void addLinkCommands();
    // The rest of the command set, each in the file named after it.
    void addCameraCommands();
    void addIoCommands();
    void addTrackingCommands();
    void addImageCommands();
    void addDiskCommands();
    void resetModels();
    void resetCommand(const Args& args, Reply& reply);
    void versionCommand(const Args& args, Reply& reply);
    void baudCommand(const Args& args, Reply& reply);
    void demoCommand(const Args& args, Reply& reply);
    void sleepCommand(SleepState kind, const Args& args, Reply& reply);
    void confirmBaud(Reply& reply);

    CameraOptions m_options;
    Clock m_clock;
    CommandTable m_commands;
    FaultPlan m_faults;

    qint32 m_baud = ResetBaud;
    bool m_awaitingBaud = false; // a rate change waits for its confirming line end
    SleepState m_sleep = SleepState::Awake;
    bool m_demoMode = false;
    qint64 m_bootUntil = 0;
    bool m_hungUp = false;

    Scene m_scene = Scene::standard();
    std::optional<qint64> m_sceneHeldAt;
    SensorRegisters m_registers;
    TrackingSettings m_tracking;
    Servos m_servos;
    Pins m_pins;
    Button m_button;
    Led m_led;
    Monitor m_monitor;
    Card m_card;

    QByteArray m_line;
    bool m_lineOverflow = false;
    std::deque<Pending> m_queue;
    std::unique_ptr<OutputSource> m_stream;
};

struct Camera::TrackingFrame {
    TrackingImage image;
    TrackingMask mask;
    TrackingResult result;
};

} // namespace sim
