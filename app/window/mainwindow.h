#pragma once

#include "calls/callprogress.h"
#include "calls/devicetask.h"
#include "colour/colourbounds.h"
#include "common/errorbox.h"
#include "connection/portdialog.h"
#include "devicethread.h"
#include "disk/localcopies.h"
#include "tarsic4.h"
#include "tarsic4_records.h"
#include "viewing/framelayer.h"
#include "viewing/progressiveframe.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QGraphicsScene>
#include <QMainWindow>
#include <QPainterPath>
#include <QPixmap>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCPBars;
class QCPStatisticalBox;
class QGraphicsItem;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QGraphicsSceneMouseEvent;
class ColourBoundsTool;
class DiagnosticReport;
class ImageViewZoom;
class BitmapLayer;
class LiveTracking;
class MarkStyle;
class PixelReadout;
class LineDrain;
class LiveView;
class WorkspacePanel;
class QLabel;
class QTreeWidgetItem;
class TrafficDock;
class RedrawThrottle;
class StreamDisplay;
class TeachingPanel;
class UnsentBounds;
class VisibleReplot;
class Ui_MainWindow;
class WindowPreferences;
class PlotBarTips;

// The image scene of the Viewing tab.
class MyQGraphicsScene : public QGraphicsScene
{
    Q_OBJECT

public:
    MyQGraphicsScene();
    // The wall behind the picture is not painted where this item is opaque (its opaqueArea()).
    void setWallCover(QGraphicsItem* item) { wallCover = item; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    QGraphicsItem* wallCover = nullptr;
};

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    virtual ~MainWindow();

    // Serial ports offered first in the port dialog, each a display text and the port it
    // stands for (the built-in simulated camera, ports given on the command line); the first
    // of them is preselected.
    using ExtraPort = PortChoice;
    void setExtraPorts(const QList<ExtraPort>& ports) { extraPorts = ports; }
    // Where the computer's serial ports come from (the system by default).
    void setPortEnumerator(std::function<QList<SerialPortDescription>()> enumerator)
    {
        portEnumerator = std::move(enumerator);
    }

public Q_SLOTS:
    // Connection
    void begin();
    void end();
    void sleepLightly();
    void sleepDeeply();
    // Viewing
    void dumpBitmap();
    void dumpFrame();
    void sendBitmap();
    void sendFrame();
    void open();
    void clearBitmap();
    void clearFrame();
    void saveBitmap();
    void saveFrame();
    void sentBitmapOpacity(double opacity);
    void sentFrameOpacity(double opacity);
    void trackSelection();
    void clearSelection();
    void changedSelection();
    // Options
    void automaticGainControl();
    void automaticWhiteBalance();
    void horizontalMirror();
    void verticalFlip();
    void blackAndWhiteMode();
    void negativeMode();
    void testMode();
    void colorTracking();
    void brightnessApply();
    void brightnessReset();
    void contrastApply();
    void contrastReset();
    void panDialEnable();
    void panDialApply();
    void panDialReset();
    void tiltDialEnable();
    void tiltDialApply();
    void tiltDialReset();
    void setTrackingParametersApply();
    void setTrackingParametersReset();
    void getTrackingParameters();
    void setTrackingWindowApply();
    void setTrackingWindowReset();
    void getTrackingWindow();
    void monitorOff();
    void monitorOn();
    void monitorFreeze();
    void monitorSignal();
    void automaticPan();
    void automaticPanReversed();
    void automaticPanApply();
    void automaticPanReset();
    void automaticTilt();
    void automaticTiltReversed();
    void automaticTiltApply();
    void automaticTiltReset();
    void panPinOutput();
    void panPinLow();
    void panPinHigh();
    void tiltPinOutput();
    void tiltPinLow();
    void tiltPinHigh();
    void LEDPower();
    void LEDFrequencyApply();
    void LEDFrequencyReset();
    void invertedFilter();
    void noiseFilterApply();
    void noiseFilterReset();
    void pollMode();
    void switchingMode();
    void lineMode();
    void histogramTracking();
    void registerRead();
    void registerWrite();
    // Status
    void statusEnable();
    void statusUpdate();
    // Tracking
    void trackColor();
    void trackWindow();
    void getMean();
    void getHistogram();
    void idleCamera();
    void getTypeDataPacket();
    // Disk
    void diskInformation();
    void diskSpace();
    void formatDisk();
    void unmountDisk();
    void itemActivated(QTreeWidgetItem* item, int column);
    void itemActivated();
    void currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void listDirectory();
    // Refresh: the folder's entries, the disk information and the space, in one go.
    void refreshCard();
    void removeEntry();
    // Save As for the selected file: a copy in a folder the user picks.
    void saveFileAs();
    void moveEntry();
    void changeAttributes();
    void printLine();
    void makeDirectory();
    // Help
    void documentsHelp();
    void wikiHelp();
    void forumsHelp();
    void filesHelp();
    void aboutTarsic4GUI();
    void aboutQt();
    // Cuts the call in flight short, or ends the running stream.
    void stop();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum StatusQuery { GB = 0, GD = 1, GP = 2, GR = 3, PI = 4, TI = 5, GTS = 6, GPS = 7 };
    enum PacketType { TYPE_F = 0, TYPE_H = 1, TYPE_S = 2, TYPE_T = 3 };

    // The task runner.
    bool lockGraphicalUserInterface(QString message);
    // Takes the interface for something the user did not ask for: false, without a box,
    // when it is busy or no camera is connected.
    bool tryLockGraphicalUserInterface();
    // The words of a failure box, from the code and the camera's reason for it (the table's
    // message); an empty text for the reason alone.
    using FailureText = std::function<ErrorText(int code, const QString& reason)>;
    bool ranGraphicalUserInterface(QString message, const FailureText& text = {});
    // Its second half: GUIResult told under the title when it is a failure to tell; true
    // when it is a success.
    bool reportFailure(const QString& message, const FailureText& text = {});
    void unlockGraphicalUserInterface();
    // The status bar's "Busy" or "Ready".
    void showBusy(bool busy);
    // Begin is opening the port and reaching the camera.
    bool connecting = false;
    QString errorString(int lastError);
    // Waits in GUIEventLoop until GUIFuture has finished, keeping the window alive, and
    // returns its result.
    int waitForGUIFuture();
    // Task pattern steps 3 and 4: start the wrapper on the device thread as the action in
    // flight, wait for it, report a failure under the title.
    template <typename Wrapper, typename... Args>
    bool runTask(const QString& title, Wrapper wrapper, Args... args)
    {
        return runTask(title, CallProgress::Call{}, wrapper, args...);
    }
    // The same with what the call's progress reports need (a frame's column size, an
    // observer on the device thread).
    template <typename Wrapper, typename... Args>
    bool runTask(const QString& title, const CallProgress::Call& call, Wrapper wrapper, Args... args)
    {
        callProgress->drawWith(call);
        GUIFuture = runWatchedOnDevice(call, wrapper, args...);
        const bool ran = ranGraphicalUserInterface(title);
        callProgress->drawWith(CallProgress::Call{});
        return ran;
    }
    // The same, a failure worded by `text`.
    template <typename Wrapper, typename... Args>
    bool runTask(const QString& title, const FailureText& text, Wrapper wrapper, Args... args)
    {
        GUIFuture = runWatchedOnDevice(CallProgress::Call{}, wrapper, args...);
        return ranGraphicalUserInterface(title, text);
    }
    // The whole task pattern for an action that makes one call: lock (or report busy),
    // stop status polling when asked, run, report, unlock. The result, or nothing when the
    // interface was busy.
    enum class Polling { Keep, Stop };
    template <typename Wrapper, typename... Args>
    std::optional<int> runAction(const QString& title, Polling polling, Wrapper wrapper, Args... args)
    {
        return runAction(title, FailureText{}, polling, wrapper, args...);
    }
    template <typename Wrapper, typename... Args>
    std::optional<int> runAction(const QString& title, const FailureText& text, Polling polling, Wrapper wrapper,
                                 Args... args)
    {
        if (!lockGraphicalUserInterface(title))
            return std::nullopt;
        if (polling == Polling::Stop)
            stopStatusPolling();
        runTask(title, text, wrapper, args...);
        const int result = GUIResult;
        unlockGraphicalUserInterface();
        return result;
    }
    void stopStatusPolling();
    // A call of this window is still running on the device thread.
    bool busy() const;

    // Interface state.
    void disableGraphicalUserInterace();
    void enableGraphicalUserInterace();
    void resetGraphicalUserInterace();
    void setAxisBackground(QPalette::ColorGroup group);
    void setBeginText(const QString& text);
    // Names the connected port in the title, the status bar and the traffic dock (empty: none).
    void showPort(const QString& port);
    void setConnectedEnabled(bool enabled);
    // Each tab's part of resetting the interface, in its own file.
    void resetViewingTab();
    void resetTrackingTab();
    void resetOptionsTab();
    void resetDiskTab();
    // The controls of settings that a sleeping camera forgets.
    void resetCameraControls();
    void resetRegisterAndStatusControls();
    void resetCameraControlsAfterSleep();

    // Viewing tab (mainwindow_viewing.cpp)
    // A new frame goes into the frame layer: selection cleared, bitmap stretched over it. The
    // colour tools study it at once, or, for a frame about to fill in, once it is whole.
    enum class ColourTools { Now, WhenComplete };
    void showFrame(const QPixmap& pixmap, ColourTools tools = ColourTools::Now);
    void scaleBitmapToFrame();
    void fitImageView(QGraphicsItem* layer);
    void clearImageSelection();
    // The file dialogs, starting with `suggestedName` in the folder last opened from or saved
    // to, which they remember; a null name when cancelled.
    QString askFile(bool forSaving, const QString& caption, const QString& suggestedName, const QString& filter);
    QString askImageFile(bool forSaving, const QString& caption);
    void saveLayer(QGraphicsPixmapItem* layer, const QString& caption, const QString& title);
    template <typename Wrapper, typename... Args>
    void dumpImage(const QString& title, Wrapper wrapper, Args... args);
    // The workspace beside the picture (viewing/workspacepanel.h): the picture's controls,
    // teaching and tuning, tracking in the live view.
    void setUpWorkspace();
    WorkspacePanel* workspace = nullptr;
    // Tracking in the live picture (viewing/livetracking.h): one result a cycle, drawn over
    // the frame, and handed to the Tracking tab as a stream's packets are.
    bool receiveTracking(const QString& title, int mode);
    void liveViewEnded();
    // The results stop coming (tracking off, or the live view over): their stream ends.
    void endLiveTrackingStream();
    LiveTracking* liveTracking = nullptr;
    bool liveTrackingShownAsStream = false;
    // Another camera action while the live view runs: ends it, then runs that action
    // again; false when the action cannot be run again so (the busy box follows).
    bool endLiveViewFor(QObject* trigger);
    // The camera's bounds, as last accepted, take in every colour.
    bool boundsTakeEverything() const;
    // The camera's bounds, as last accepted, are not these.
    bool latchedBoundsDiffer(const ColourBounds::Bounds& bounds) const;
    // The status bar's hint how to teach a colour while nothing is taught.
    void updateTeachHint();
    QLabel* teachHint = nullptr;
    // Says something of the Viewing tab in the status bar until the next picture.
    void showViewingNote(const QString& text);
    // The colour under the pointer (viewing/pixelreadout.h).
    PixelReadout* pixelReadout = nullptr;
    // Shift or Ctrl with an arrow key in the picture: draws or moves the selection.
    bool selectByKey(int key, Qt::KeyboardModifiers modifiers);
    // The marks' colour (viewing/markstyle.h), for the camera's bitmap and the host's preview.
    MarkStyle* markStyle = nullptr;
    QColor bitmapMarkColour() const;
    // The share of the frame's columns that came (1 unless a transfer was stopped).
    double frameShare = 1.0;

    // The colour-bounds editor (mainwindow_colourbounds.cpp)
    void setUpColourBoundsEditor();
    void showColourBoundsEditor();
    // The six bounds into their spin boxes, where the preview follows them.
    void showBounds(const ColourBounds::Bounds& bounds);
    // Sends the spin boxes' bounds and fetches the bitmap for them, or says that a camera is
    // needed; false when nothing was sent.
    bool applyColourBounds();
    // Teaching by examples (colour/teachingpanel.h), a section of the workspace.
    void setUpTeaching();
    TeachingPanel* teaching = nullptr;
    // Bounds taught without a camera (viewing/unsentbounds.h), offered once connected.
    UnsentBounds* unsentBounds = nullptr;
    // Connecting resets the bounds: those taught before are kept aside for Apply.
    void keepTaughtBounds(const ColourBounds::Bounds& taught);

    // Tracking tab (mainwindow_tracking.cpp)
    // A stream start: lock (or report busy) and stop status polling first.
    bool lockForStream(const QString& title);
    // Runs the start command under the stream's lock; on success the first packet fetch
    // starts and the lock stays held until the stream ends, on failure it is released.
    template <typename Wrapper, typename... Args>
    bool startStream(const QString& title, PacketType kind, QWidget* stopButton, Wrapper wrapper, Args... args)
    {
        if (!runTask(title, wrapper, args...)) {
            unlockGraphicalUserInterface();
            return false;
        }
        streamStarted(kind, stopButton);
        return true;
    }
    void streamStarted(PacketType kind, QWidget* stopButton);
    // Starts the fetch of one packet of that kind into its record.
    void fetchPacket(PacketType kind);
    void showPacket();
    void disableStopButtons();
    // Track Color's and Track Window's Stop while the live view tracks.
    void setUpLiveTrackingStops();
    // The end of every stream: plot movable again, idle command, unlock.
    void finishStream();
    // Track Window made the camera take bounds around the window's colour: they are read
    // back once the stream ends.
    bool streamSetBounds = false;
    // The Tracking View at the camera's shape, in its box.
    void setUpTrackingView();
    void setUpTrackingTabOrder();
    void fitTrackingView();
    void setUpStatisticsPlot();
    // The last results off the Tracking tab (a new connection).
    void clearTrackingResults();
    // First packet of a kind: labels, start ranges, ticks and grid on, no dragging.
    void setUpPlotFor(const QString& keyLabel, const QString& valueLabel, double valueUpper);
    void drawTrackingPicture();
    void showStatistics();
    void showHistogram();
    const uint8_t* histogramBins() const;
    // A tracking result waits to be drawn (with the bitmap that follows in line mode). Kept
    // apart from statusUpdateEnable, so that one always means a status query is in flight.
    bool trackingResultWaits = false;
    // A packet fetch has been started and its handler has not run yet.
    bool streamFetchInFlight = false;

    // Around the packet handler (mainwindow_streams.cpp, tracking/streamdisplay.h): recording,
    // the plot over time, packets per second, redrawing at the display's pace.
    void setUpStreamDisplay();
    void streamDisplayStarted(PacketType kind);
    // The fetched packet becomes the window's (its record) and goes to the stream display.
    void takePacket();
    // The window's views of what waits; the stream display calls it at the display's pace.
    void redrawStream();
    // Packets are fetched into these and taken over by the main thread when they are
    // handled, so that a redraw later never reads a record the next fetch is filling.
    struct
    {
        Tarsic4_tracking_data_t tracking;
        Tarsic4_statistics_data_t statistics;
        Tarsic4_histogram_data_1_t histogram1;
        Tarsic4_histogram_data_2_t histogram2;
        Tarsic4_histogram_data_4_t histogram4;
        Tarsic4_histogram_data_8_t histogram8;
        Tarsic4_histogram_data_16_t histogram16;
        Tarsic4_histogram_data_32_t histogram32;
        Tarsic4_histogram_data_64_t histogram64;
        Tarsic4_image_data_t image;
    } incoming;
    // What the next redraw shows.
    bool trackingLabelsWait = false, statisticsWait = false, pictureWaits = false, histogramWaits = false;
    StreamDisplay* streamDisplay = nullptr;

    // Status polling (mainwindow_status.cpp). A round of the eight readings runs on the
    // device thread as one call, one query at a time, so that the window wakes once a round.
    struct StatusRound
    {
        int readings[8] = {};            // in the order they were taken
        int taken = 0;                   // readings that came in
        bool stopped = false;            // the reading that failed was cut short by a stop
        std::atomic<bool> cancel{false}; // ends the round after the reading in flight
    };
    static int takeStatusRound(StatusRound* round);
    void beginStatusRound();
    // The pacing timer's: begins the next round unless polling ended meanwhile.
    void startStatusRound();
    QLabel* statusLabel(StatusQuery query) const;
    // A round has been started and statusUpdate() has not handled it yet.
    bool statusQueryInFlight = false;
    StatusRound statusRound;
    // Rounds are paced: the next one starts from this timer when the last came quickly.
    // statusUpdateRRobin names the reading a round starts at, or the one that failed.
    QTimer statusRoundTimer;
    QElapsedTimer statusRoundStarted;

    // Options tab (mainwindow_options.cpp)
    // One setting command in its shape (settingshapes.h): lock, or put the control back
    // when the interface is busy; latch; run; put things back when the command fails;
    // unlock.
    template <typename Shape, typename Wrapper, typename... Args>
    void runSetting(const QString& title, const Shape& shape, Wrapper wrapper, Args... args)
    {
        // The live view runs some settings between its frames, holding the interface itself.
        const bool lent = liveViewLendsInterface();
        if (!lent && !lockGraphicalUserInterface(title)) {
            if (shape.refused)
                shape.refused();
            return;
        }
        if (shape.before)
            shape.before();
        if (runTask(title, wrapper, args...)) {
            if (shape.succeeded)
                shape.succeeded(GUIResult);
        } else if (shape.failed) {
            shape.failed();
        }
        if (!lent)
            unlockGraphicalUserInterface();
    }
    bool liveViewLendsInterface();
    // Stop is on while the window waits for a call (callRunning), and while a stream or the
    // live view runs; not while only a dialog or a box holds the interface.
    void showStopAvailable(bool callRunning);
    // The controls that are latched as one unit, each with its latched member (lists of
    // LatchedValue, settingshapes.h).
    auto registerControls();
    auto trackingParameterControls();
    auto trackingWindowControls();
    // The six bounds back to what the camera last accepted; nothing is sent.
    void revertTrackingParameters();
    // The bounds the camera holds, shown and latched.
    void showCameraTrackingParameters(const Tarsic4_tracking_parameters_t& parameters);
    // Under the lock already held: asks the camera for its bounds and shows them.
    bool readBackTrackingParameters();

    // Disk tab (mainwindow_disk.cpp, mainwindow_explorer.cpp, mainwindow_entries.cpp)
    void setUpDiskTab();
    // The user pressed Refresh, or the tab was shown: then a busy interface is left alone
    // and a failure is told in the status bar.
    enum class CardRefresh { Asked, Shown };
    void refreshCard(CardRefresh refresh);
    // Reads the card when its tab is shown on a connected camera.
    void refreshCardWhenShown();
    // The emptied list's columns fit their headers once its tab is shown: measuring the list
    // behind another tab costs the window's start.
    void fitEmptiedDiskColumns();
    bool diskColumnsToFit = false;
    // The reads of a refresh, with the interface held; false when the read failed.
    bool listCardFolder(bool asked);
    bool readDiskInformation(bool asked);
    bool readDiskSpace(bool asked);
    // One read from the card: a failure told in a box under `title` when the user asked,
    // else in the status bar; `outcome` says what did not happen.
    bool runCardRead(bool asked, const QString& title, const QString& outcome, const std::function<int()>& call);
    // What a sector of the card holds, from its information.
    uint32_t cardBytesPerSector = 512;
    void changeDirectory(QTreeWidgetItem* item);
    void filePrint(QTreeWidgetItem* item);
    void removeEntry(QTreeWidgetItem* item);
    void moveEntry(QTreeWidgetItem* item);
    void changeAttributes(QTreeWidgetItem* item);
    // The four attribute check boxes as the entry's row lists them.
    void showEntryAttributes(const QTreeWidgetItem* item);
    // Whether a command can name the entry; when not, says why in a box with this title.
    bool canNameEntry(const QTreeWidgetItem* item, const QString& title);
    // An action ran and the camera did it.
    static bool succeeded(const std::optional<int>& result) { return result && *result >= 0; }
    // Asks before a change that cannot be undone, No being the default; true when the user
    // said yes.
    bool askFirst(const QString& title, const QString& question, const QString& consequence);
    // Quitting would end a stream or a recording: the recording is flushed, then the user
    // is asked. True when the window may close.
    bool mayQuit();
    // The entry name as a file name inside the temporary directory, or an empty text when
    // the camera sent something that would reach outside it (a path, "." or "..").
    static QString localCopyName(const QString& entryName);
    LocalCopies localCopies;
    // Copying a card file to the computer, for either end: the checks, asking where when
    // saving, the transfer with progress and Stop, then the copy opened or saved.
    enum class CardFileUse { Open, Save };
    void copyCardFile(QTreeWidgetItem* item, CardFileUse use);
    // The entry actions of the list's context menu; Save As also has a button.
    void setUpExplorer();

    void closeSerialPort();
    // The port reported a hang-up or an error: the camera is gone. Noted after every call;
    // failures then show no box of their own, and the window disconnects with one box once
    // the interface is free (mainwindow_lostline.cpp).
    void noticeLostLine();
    bool disconnectIfLineLost();
    // For the chains that run without the interface lock (status polling, the idle check).
    void disconnectWhenFree();
    bool lineLost = false;
    bool lostLineReported = false;

    // The window's and the actions' icons, read when first drawn, and the tool bar's grouped
    // buttons (mainwindow_menus.cpp).
    void setUpIcons();
    void setUpToolBar();

    // Progress, Stop, the filling frame and the shortcuts (mainwindow_longcalls.cpp).
    void setUpLongCalls();
    // Looks at the line a few times a second while nothing runs, so that a camera unplugged
    // meanwhile is told at once, with the one box of a lost line.
    void setUpLineWatch();
    QFutureWatcher<int> lineCheckWatcher;
    QTimer* lineCheck = nullptr;
    // Shortcuts of the actions, also shown in their tool tips.
    void setUpShortcuts();
    // The window's own tool windows (the Colour Bounds window, the traffic dock when it
    // floats) answer its shortcuts as well.
    void shareShortcutsWith(QWidget* toolWindow);
    QList<QAction*> shortcutActions;
    void showShortcutInToolTip(QAction* action);
    // Progress, Stop and the frame that fills in while it arrives.
    CallProgress* callProgress;
    ProgressiveFrame progressiveFrame;
    // A filling frame is redrawn at most this often: four steps of about six columns a second
    // at 230400 baud. Each paint of the window costs far more than the few columns it adds.
    static constexpr int FrameRefreshMs = 250;
    RedrawThrottle* frameRedraw;
    // A frame transfer is in flight and its columns go into the frame layer as they arrive.
    bool frameFilling = false;
    // New columns of the filling frame arrived (on the window's thread).
    void frameColumnsArrived();
    void refreshFrame();
    // A frame from the camera into the frame layer, filling in as it arrives; over the
    // previous frame of the same size, keeping the selection, when overPrevious. A failed
    // one leaves the layer as it was, a stopped one keeps what came.
    bool receiveFrame(const QString& title, int horizontalScale, int verticalScale, bool overPrevious);
    bool receiveBitmap(const QString& title);
    // The live view (viewing/liveview.h), which runs through receiveFrame and receiveBitmap.
    void setUpLiveView();
    LiveView* liveView;
    // Takes the rest of a stopped transfer off the line while the window is idle.
    LineDrain* lineDrain;
    // What the port dialog lists, in its order.
    QList<PortChoice> portChoices() const;
    // `what` names the page in the box that says it could not be opened.
    void openHelpPage(const QString& page, const QString& title, const QString& what);

    // The window's tests read its state.
    friend class WindowFixture;
    friend class WindowTest;
    friend class ViewingTest;
    friend class TrackingTest;
    friend class OptionsTest;
    friend class StatusTest;
    friend class DiskTest;
    friend class StreamsTest;
    friend class ImageZoomTest;
    friend class CallsTest;
    friend class LiveViewTest;
    friend class NetworkCameraTest;
    friend class WindowBench;
    friend class ColourBoundsEditorTest;
    friend class WorkspaceTest;
    friend class TeachingTest;
    friend class SmallScreenTest;
    friend class KeyboardTest;
    friend struct StreamFigures;
    friend struct LostLineFigures;

    // The window's state under the names it has always had. A reader's key:
    //   latched...            the value the camera last accepted for a control, put back
    //                         when a setting is refused or fails (settingshapes.h); reset
    //                         with the interface. M0/M1 are the monitor's modes, P0/P1 and
    //                         T0/T1 the pan and tilt pins, PM/SM/LM/HT the poll, switching,
    //                         line and histogram-tracking modes.
    //   statusUpdateEnable    status polling is on (the Options tab's check box);
    //   statusUpdateRRobin    the reading a status round starts at, or the one that failed
    //                         (GB the user button's state, GD how long it was held, GP and GR
    //                         whether it was pressed or released, PI/TI the pan and tilt
    //                         inputs, GTS/GPS the tilt and pan servos' positions);
    //   getType, dataPacket   the stream running (TYPE_F for none) and the kind of the packet
    //                         being fetched (TYPE_T tracking, TYPE_S statistics, TYPE_H
    //                         histogram, TYPE_F the bitmap that follows in line mode);
    //   needToRescaleGet...   the statistics plot takes its ranges from the next packet;
    //   ui                    the form (window/mainwindow.ui);
    //   Tarsic4State ...      the status bar's four labels: connected, busy, firmware, ours;
    //   SFSBView              the Viewing tab's scene: SFPixmap the frame layer, SBPixmap the
    //                         bitmap layer over it, SFRect the selection and SFPath its area;
    //   FTView, TPixmap       the Tracking View's scene and picture, FPixmap drawn into it;
    //   RPlot, GPlot, BPlot   the Statistics View's boxes, HPlot its histogram bars;
    //   ...Data               the last packet of each kind, as the views show it;
    //   GUI..., status...,    the three chains' event loop, watcher, future and result: a
    //   stream...             camera action, status polling, the stream's packet fetches
    //                         (app/README.md tells how they meet).
    int latchedChannel, latchedBins;
    int latchedBrightnessValue, latchedContrastValue;
    int latchedPanPulseLengthValue, latchedTiltPulseLengthValue;
    int latchedRedMinValue, latchedRedMaxValue, latchedGreenMinValue, latchedGreenMaxValue, latchedBlueMinValue,
        latchedBlueMaxValue;
    int latchedXMinValue, latchedYMinValue, latchedXMaxValue, latchedYMaxValue;
    bool latchedM0State, latchedM1State;
    int latchedPanPGainValue, latchedPanDGainValue, latchedTiltPGainValue, latchedTiltDGainValue;
    bool latchedP0State, latchedP1State, latchedT0State, latchedT1State;
    int latchedLEDFrequencyValue;
    bool latchedFilterOffState, latchedFilterOnState;
    int latchedNoiseFilterValue;
    bool latchedPMState, latchedSMState, latchedLMState, latchedHTState;
    int latchedRegAddress, latchedRegValue;
    bool statusUpdateEnable;
    StatusQuery statusUpdateRRobin = GB;
    PacketType getType = TYPE_F, dataPacket = TYPE_F;
    bool needToRescaleGetMean, needToRescaleGetHistogram;

    Ui_MainWindow* ui;
    QLabel *Tarsic4State, *Tarsic4GUIState, *Tarsic4Version, *Tarsic4GUIVersion;
    // The connected camera's port, beside Tarsic4State; hidden while disconnected.
    QLabel* Tarsic4Port;
    MyQGraphicsScene* SFSBView;
    ImageViewZoom* imageZoom;
    ColourBoundsTool* colourBounds;
    BitmapLayer* SBPixmap;
    FrameLayer* SFPixmap;
    QGraphicsRectItem* SFRect;
    QPainterPath SFPath;
    QGraphicsScene* FTView;
    QGraphicsPixmapItem* TPixmap;
    QPixmap FPixmap;
    QCPStatisticalBox *RPlot, *GPlot, *BPlot;
    QCPBars* HPlot;
    PlotBarTips* histogramTips = nullptr; // the bars' values on hover
    VisibleReplot* statisticsReplot = nullptr; // the Statistics View, behind its tab at start
    Tarsic4_tracking_data_t trackingData;
    Tarsic4_statistics_data_t statisticsData;
    Tarsic4_histogram_data_1_t histogramData1;
    Tarsic4_histogram_data_2_t histogramData2;
    Tarsic4_histogram_data_4_t histogramData4;
    Tarsic4_histogram_data_8_t histogramData8;
    Tarsic4_histogram_data_16_t histogramData16;
    Tarsic4_histogram_data_32_t histogramData32;
    Tarsic4_histogram_data_64_t histogramData64;
    Tarsic4_image_data_t imageData;

    QEventLoop statusEventLoop;
    QFutureWatcher<int> statusFutureWatcher;
    QFuture<int> statusFuture;
    int statusResult = 0;
    QEventLoop streamEventLoop;
    QFutureWatcher<int> streamFutureWatcher;
    QFuture<int> streamFuture;
    int streamResult = 0;
    QEventLoop GUIEventLoop;
    QFutureWatcher<int> GUIFutureWatcher;
    QFuture<int> GUIFuture;
    int GUIResult = 0;

private:
    QList<ExtraPort> extraPorts;
    std::function<QList<SerialPortDescription>()> portEnumerator;
    std::unique_ptr<WindowPreferences> preferences;
    TrafficDock* trafficDock = nullptr;
    DiagnosticReport* diagnostics;
    // The user asked to close while a call was running: close once it has unwound.
    bool closeRequested = false;
};
