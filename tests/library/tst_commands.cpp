// The command set against a scripted camera: the line each operation sends, the shape of
// its exchange, and the records it decodes.
#include "librarytest.h"

// Each test builds its own ScriptedCameraFixture, scripts the peer's replies by command word or
// with one catch-all, calls the global Tarsic, and compares the result, the filled record and the
// lines the peer received. Except in needAConnection(), the fixture's connect() must succeed
// first, or the calls return ERROR_NOT_ACTIVATED.
class CommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row.
    void init() { failOnAnyWarning(); }

    void commandTexts_data();
    void commandTexts();
    void valueReplies_data();
    void valueReplies();
    void trackingParameters_data();
    void trackingParameters();
    void trackingWindow_data();
    void trackingWindow();
    void nullRecordsSendNothing();
    void rejectedInEveryShape_data();
    void rejectedInEveryShape();
    void needAConnection();
    void streamEndsAtTheNextCommand();
};

// Each row pairs a call with the exact line it must send, the reply it gets and the result
// expected from that reply. The calls are only stored here; commandTexts() runs them, one for each
// row.
void CommandsTest::commandTexts_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<long>("result");
    // The three reply shapes: an acknowledgement and the prompt, the same with a number between
    // them, and an acknowledgement alone for commands that start a stream, where no prompt follows
    // yet.
    const QByteArray plain = "ACK\r:";
    const QByteArray value = "ACK\r42\r:";
    const QByteArray start = "ACK\r";
    // The lambdas outlive this function, but they capture the global object behind the reference,
    // so they stay valid when the rows run.
    Tarsic4& t = Tarsic;
    // Taking a Call converts each lambda to std::function<long()>, the exact type the column
    // needs, and widens int results to long.
    auto row = [](const char* name, Call call, const QByteArray& line, const QByteArray& reply, long result) {
        QTest::newRow(name) << call << line << reply << result;
    };
    row("cameraBrightness", [&t] { return t.cameraBrightness(12); }, "CB 12", plain, 0);
    row("cameraBrightness is not clamped", [&t] { return t.cameraBrightness(-300); }, "CB -300", plain, 0);
    row("cameraContrast", [&t] { return t.cameraContrast(7); }, "CC 7", plain, 0);
    row("cameraRegisterRead", [&t] { return t.cameraRegisterRead(17); }, "CR 17", value, 42);
    row("cameraRegisterWrite", [&t] { return t.cameraRegisterWrite(18, 255, -1); }, "CW 18 255 -1", plain, 0);
    row("autoGainControl", [&t] { return t.autoGainControl(1); }, "AG 1", plain, 0);
    row("autoWhiteBalance", [&t] { return t.autoWhiteBalance(0); }, "AW 0", plain, 0);
    row("horizontalMirror", [&t] { return t.horizontalMirror(1); }, "HM 1", plain, 0);
    row("verticalFlip", [&t] { return t.verticalFlip(0); }, "VF 0", plain, 0);
    row("blackAndWhiteMode", [&t] { return t.blackAndWhiteMode(1); }, "BW 1", plain, 0);
    row("negativeMode", [&t] { return t.negativeMode(2); }, "NG 2", plain, 0);
    row("getButtonState", [&t] { return t.getButtonState(); }, "GB", value, 42);
    // 5000000000 is above 2147483647, so a result passed through a 32-bit int on its way would
    // fail this row. The row needs a 64-bit long.
    row("getButtonDuration", [&t] { return t.getButtonDuration(); }, "GD", "ACK\r5000000000\r:", 5000000000L);
    row("getButtonPressed", [&t] { return t.getButtonPressed(); }, "GP", value, 42);
    row("getButtonReleased", [&t] { return t.getButtonReleased(); }, "GR", value, 42);
    row("panInput", [&t] { return t.panInput(); }, "PI", value, 42);
    row("panOutput", [&t] { return t.panOutput(1, 0); }, "PO 1 0", plain, 0);
    row("tiltInput", [&t] { return t.tiltInput(); }, "TI", value, 42);
    row("tiltOutput", [&t] { return t.tiltOutput(0, 1); }, "TO 0 1", plain, 0);
    row("getInputs", [&t] { return t.getInputs(); }, "GI", value, 42);
    row("setOutputs", [&t] { return t.setOutputs(3, 2); }, "SO 3 2", plain, 0);
    row("LEDOff", [&t] { return t.LEDOff(); }, "L0", plain, 0);
    row("LEDOn", [&t] { return t.LEDOn(-100000); }, "L1 -100000", plain, 0);
    // The sending side of the same limit: the argument must reach the line without being narrowed
    // to int.
    row("LEDOn with a long", [&t] { return t.LEDOn(5000000000L); }, "L1 5000000000", plain, 0);
    row("getServoPosition", [&t] { return t.getServoPosition(1); }, "GS 1", value, 42);
    row("setServoPosition", [&t] { return t.setServoPosition(0, 1, 1500); }, "SS 0 1 1500", plain, 0);
    row("automaticPan", [&t] { return t.automaticPan(1, 0); }, "AP 1 0", plain, 0);
    row("automaticTilt", [&t] { return t.automaticTilt(0, 1); }, "AT 0 1", plain, 0);
    row("autoPanParameters", [&t] { return t.autoPanParameters(400, 100); }, "PP 400 100", plain, 0);
    row("autoTiltParameters", [&t] { return t.autoTiltParameters(300, 50); }, "TP 300 50", plain, 0);
    row("monitorOff", [&t] { return t.monitorOff(); }, "M0", plain, 0);
    row("monitorOn", [&t] { return t.monitorOn(); }, "M1", plain, 0);
    row("monitorFreeze", [&t] { return t.monitorFreeze(1); }, "MF 1", plain, 0);
    row("monitorSignal", [&t] { return t.monitorSignal(0); }, "MS 0", plain, 0);
    // The overload without arguments sends the bare command word, not six zeros or other default
    // values.
    row("setTrackingParameters()", [&t] { return t.setTrackingParameters(); }, "ST", plain, 0);
    row("setTrackingParameters", [&t] { return t.setTrackingParameters(1, 2, 3, 4, 5, 6); }, "ST 1 2 3 4 5 6",
        plain, 0);
    row("setTrackingWindow()", [&t] { return t.setTrackingWindow(); }, "SW", plain, 0);
    row("setTrackingWindow", [&t] { return t.setTrackingWindow(1, 2, 79, 59); }, "SW 1 2 79 59", plain, 0);
    // The call must return 0 on the acknowledgement alone; waiting for a prompt would fail here,
    // since the reply has none.
    row("trackColor()", [&t] { return t.trackColor(); }, "TC", start, 0);
    row("trackColor", [&t] { return t.trackColor(10, 20, 30, 40, 50, 60); }, "TC 10 20 30 40 50 60", start, 0);
    row("trackWindow", [&t] { return t.trackWindow(10, 20, 30); }, "TW 10 20 30", start, 0);
    row("getHistogram", [&t] { return t.getHistogram(2, 6); }, "GH 2 6", start, 0);
    row("getMean", [&t] { return t.getMean(); }, "GM", start, 0);
    row("pollMode", [&t] { return t.pollMode(1); }, "PM 1", plain, 0);
    row("lineMode", [&t] { return t.lineMode(0); }, "LM 0", plain, 0);
    row("switchingMode", [&t] { return t.switchingMode(1); }, "SM 1", plain, 0);
    row("testMode", [&t] { return t.testMode(0); }, "TM 0", plain, 0);
    row("colorTracking", [&t] { return t.colorTracking(1); }, "CT 1", plain, 0);
    row("histogramTracking", [&t] { return t.histogramTracking(0); }, "HT 0", plain, 0);
    row("invertedFilter", [&t] { return t.invertedFilter(1); }, "IF 1", plain, 0);
    row("noiseFilter", [&t] { return t.noiseFilter(12); }, "NF 12", plain, 0);
}

void CommandsTest::commandTexts()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, reply);
    QFETCH(long, result);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    camera.peer.replyToOthers(reply);
    QCOMPARE(call(), result);
    // The list does not include what connect() sent, so a single entry shows that the call sent
    // its line once and nothing else.
    QCOMPARE(camera.peer.commands(), QList<QByteArray>{line});
    // Whatever the shape, the next command finds the camera in step.
    camera.peer.reply("CB", "ACK\r:");
    QCOMPARE(Tarsic.cameraBrightness(1), 0);
}

// Each reply is read twice, by getButtonState() as an int and by getButtonDuration() as a long, so
// both columns hold the same number.
void CommandsTest::valueReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("state");
    QTest::addColumn<long>("duration");
    QTest::newRow("values") << QByteArray("ACK\r3\r:") << 3 << 3L;
    // A reading of -7 comes back as it is although codes such as -5 are negative too, so the sign
    // alone does not tell a failure from a value.
    QTest::newRow("negative values pass unchanged") << QByteArray("ACK\r-7\r:") << -7 << -7L;
    QTest::newRow("trailing blanks") << QByteArray("ACK\r12  \r:") << 12 << 12L;
    // Lines starting with MSG before the value are skipped, so the result is 9.
    QTest::newRow("messages first") << QByteArray("ACK\rMSG one\rMSG two\r9\r:") << 9 << 9L;
    QTest::newRow("no number") << QByteArray("ACK\rabc\r:") << -5 << -5L;
    // The number 5 is readable, but another line stands where the prompt should be, so the result
    // is -5 and the value is dropped.
    QTest::newRow("no prompt after the value") << QByteArray("ACK\r5\rjunk\r") << -5 << -5L;
    // The code follows from the sum of the error line: 2534 gives -11, while 2237 in
    // trackingParameters_data() gives -10.
    QTest::newRow("error report") << QByteArray("ACK\r" + errorReport(2534)) << -11 << -11L;
}

void CommandsTest::valueReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, state);
    QFETCH(long, duration);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    camera.peer.reply("GB", reply);
    camera.peer.reply("GD", reply);
    QCOMPARE(Tarsic.getButtonState(), state);
    QCOMPARE(Tarsic.getButtonDuration(), duration);
}

// The fields column is in the order redMin, redMax, greenMin, greenMax, blueMin, blueMax; -99
// stands for a field the call did not write.
void CommandsTest::trackingParameters_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("fields");
    QTest::newRow("six numbers") << QByteArray("ACK\r16 240 -1 255 0 31 \r:") << 0
                                 << QList<int>{16, 240, -1, 255, 0, 31};
    // Numbers are stored as far as they go: 1 to 5 land in the first five fields and blueMax keeps
    // -99. A failed call can therefore leave a partly changed record.
    QTest::newRow("five numbers, after the prompt")
        << QByteArray("ACK\r1 2 3 4 5\r:") << -5 << QList<int>{1, 2, 3, 4, 5, -99};
    // All six fields are filled and the result is still -5, so a caller has to go by the result,
    // not by the record.
    QTest::newRow("no prompt") << QByteArray("ACK\r1 2 3 4 5 6\rjunk\r") << -5 << QList<int>{1, 2, 3, 4, 5, 6};
    // An error report in place of the numbers leaves the whole record untouched.
    QTest::newRow("error report") << QByteArray("ACK\r" + errorReport(2237)) << -10
                                  << QList<int>{-99, -99, -99, -99, -99, -99};
}

void CommandsTest::trackingParameters()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    QFETCH(QList<int>, fields);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    camera.peer.reply("GT", reply);
    camera.peer.reply("CB", "ACK\r:");
    // Starts from a value that no reply in the table contains, so that untouched fields can be
    // told from stored ones.
    Tarsic4_tracking_parameters_t p{-99, -99, -99, -99, -99, -99};
    QCOMPARE(Tarsic.getTrackingParameters(&p), result);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((QList<int>{p.redMin, p.redMax, p.greenMin, p.greenMax, p.blueMin, p.blueMax}), fields);
    // A bad reply leaves the connection usable.
    QCOMPARE(Tarsic.cameraBrightness(1), 0);
    // A bad reply must not make the library send GT again: the peer lists one GT and then the next
    // command.
    QCOMPARE(camera.peer.commands(), (QList<QByteArray>{"GT", "CB 1"}));
}

// The fields are topLeftX, topLeftY, bottomRightX, bottomRightY, with -99 again for one left
// unwritten. After "1 2 3" the result is -5 and only bottomRightY keeps it.
void CommandsTest::trackingWindow_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("fields");
    QTest::newRow("four numbers") << QByteArray("ACK\r1 2 79 59\r:") << 0 << QList<int>{1, 2, 79, 59};
    QTest::newRow("message first") << QByteArray("ACK\rMSG x\r0 0 80 60 \r:") << 0 << QList<int>{0, 0, 80, 60};
    QTest::newRow("three numbers") << QByteArray("ACK\r1 2 3\r:") << -5 << QList<int>{1, 2, 3, -99};
    QTest::newRow("words") << QByteArray("ACK\rwindow\r:") << -5 << QList<int>{-99, -99, -99, -99};
}

void CommandsTest::trackingWindow()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    QFETCH(QList<int>, fields);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    camera.peer.reply("GW", reply);
    Tarsic4_tracking_window_t w{-99, -99, -99, -99};
    QCOMPARE(Tarsic.getTrackingWindow(&w), result);
    QCOMPARE((QList<int>{w.topLeftX, w.topLeftY, w.bottomRightX, w.bottomRightY}), fields);
}

void CommandsTest::nullRecordsSendNothing()
{
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    // A usable reply is ready, so a call that sent its command despite the null pointer would show
    // up in the peer's list instead of merely timing out.
    camera.peer.replyToOthers("ACK\r1 2 3 4 5 6\r:");
    // The casts give both sides of the comparison the same type, which QCOMPARE requires.
    QCOMPARE(Tarsic.getTrackingParameters(nullptr), int(ERROR_INVALID_CALL));
    QCOMPARE(Tarsic.getTrackingWindow(nullptr), int(ERROR_INVALID_CALL));
    QVERIFY(camera.peer.commands().isEmpty());
}

// One row for each kind of exchange. The peer refuses whatever it is sent, so the arguments do not
// decide the outcome.
void CommandsTest::rejectedInEveryShape_data()
{
    QTest::addColumn<Call>("call");
    Tarsic4& t = Tarsic;
    QTest::newRow("plain") << Call([&t] { return t.noiseFilter(1000); });
    QTest::newRow("value") << Call([&t] { return t.getServoPosition(9); });
    QTest::newRow("start") << Call([&t] { return t.getHistogram(3, 7); });
    // The record is local to the lambda because the call runs after this function has returned.
    QTest::newRow("record") << Call([&t] {
        Tarsic4_tracking_window_t w;
        return t.getTrackingWindow(&w);
    });
    QTest::newRow("duration") << Call([&t] { return t.getButtonDuration(); });
}

void CommandsTest::rejectedInEveryShape()
{
    QFETCH(Call, call);
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    camera.peer.replyToOthers("NCK\r:");
    QCOMPARE(call(), long(ERROR_COMMAND_REJECTED));
    // A refusal is final: the command is not sent a second time.
    QCOMPARE(camera.peer.commands().size(), 1);
}

// Leaves out connect() on purpose. Tarsic is global and other tests connect it, so this also
// depends on no connection being left over from them.
void CommandsTest::needAConnection()
{
    ScriptedCameraFixture camera;
    // With a reply scripted, the codes below can only come from the library's own check, and the
    // empty command list confirms that nothing was sent.
    camera.peer.replyToOthers("ACK\r1 2 3 4\r:");
    Tarsic4_tracking_window_t w;
    QCOMPARE(Tarsic.cameraBrightness(1), int(ERROR_NOT_ACTIVATED));
    QCOMPARE(Tarsic.getButtonState(), int(ERROR_NOT_ACTIVATED));
    QCOMPARE(Tarsic.getButtonDuration(), long(ERROR_NOT_ACTIVATED));
    QCOMPARE(Tarsic.getTrackingWindow(&w), int(ERROR_NOT_ACTIVATED));
    QCOMPARE(Tarsic.trackColor(), int(ERROR_NOT_ACTIVATED));
    QVERIFY(camera.peer.commands().isEmpty());
}

void CommandsTest::streamEndsAtTheNextCommand()
{
    ScriptedCameraFixture camera;
    QCOMPARE(camera.connect(), 0);
    QByteArray packets;
    // Builds 20 complete packet lines that differ in their eighth number, from 0 to 19. No prompt
    // follows them, as with a stream still running.
    for (int i = 0; i < 20; ++i)
        packets += "T 40 30 10 10 70 50 " + QByteArray::number(i) + " 90\r";
    camera.peer.reply("TC", "ACK\r" + packets);
    camera.peer.reply("CB", "ACK\r:");
    QCOMPARE(Tarsic.trackColor(), 0);
    // None of the packets has been read at this point, so the call has to get past all of them to
    // reach its own acknowledgement; taking a packet line for the reply would fail it.
    QCOMPARE(Tarsic.cameraBrightness(5), 0);
    QCOMPARE(camera.peer.commands(), (QList<QByteArray>{"TC", "CB 5"}));
}

// The guiless main creates a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(CommandsTest)
#include "tst_commands.moc"
