#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSettings;

// What the program remembers between runs: the window's own choices, never the camera's
// settings (the camera resets when it connects). Values read back are checked, so a
// hand-edited or stale file gives the defaults instead of a control out of range.
// Instances are cheap and share one store; make one where it is needed.
class AppSettings
{
public:
    AppSettings();
    ~AppSettings();
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // Every AppSettings made afterwards reads and writes this file instead of the user's
    // settings (tests, tools); an empty path goes back to the user's settings.
    static void useFile(const QString& path);

    QByteArray windowGeometry() const;
    void setWindowGeometry(const QByteArray& geometry);
    QByteArray windowState() const;
    void setWindowState(const QByteArray& state);
    int lastTab() const;
    void setLastTab(int index);
    // The port that last connected to a camera, as it was opened; a network port
    // (rfc2217://HOST:PORT) also goes to the front of the recent ones.
    QString lastPort() const;
    void setLastPort(const QString& port);
    // The network ports that connected, the latest first, at most MaxRecentNetworkPorts.
    QStringList recentNetworkPorts() const;
    static constexpr int MaxRecentNetworkPorts = 5;

    // Resolutions in pixels: 640, 320, 160 or 80 wide, 480, 240, 120 or 60 high.
    QSize frameResolution() const;
    void setFrameResolution(QSize resolution);
    QSize dumpResolution() const;
    void setDumpResolution(QSize resolution);
    QSize liveViewResolution() const;
    void setLiveViewResolution(QSize resolution);
    static bool isCameraResolution(QSize resolution);

    // Opacities of the image layers, 0 to 1.
    double bitmapOpacity() const;
    void setBitmapOpacity(double opacity);
    double frameOpacity() const;
    void setFrameOpacity(double opacity);

    // Histogram channel (0 red, 1 green, 2 blue) and number of bins (1, 2, 4 ... 64).
    int histogramChannel() const;
    void setHistogramChannel(int channel);
    int histogramBins() const;
    void setHistogramBins(int bins);

    // The ranges around the window's mean colour that window tracking follows, 0 to 255.
    struct TrackingRanges
    {
        int red = 30;
        int green = 30;
        int blue = 30;
        bool operator==(const TrackingRanges& other) const
        {
            return red == other.red && green == other.green && blue == other.blue;
        }
    };
    TrackingRanges trackingRanges() const;
    void setTrackingRanges(const TrackingRanges& ranges);

    // The folders last used to open, save and record files; the home folder at first, and
    // when the one remembered is gone.
    QString openFolder() const;
    void setOpenFolder(const QString& folder);
    QString saveFolder() const;
    void setSaveFolder(const QString& folder);
    QString recordFolder() const;
    void setRecordFolder(const QString& folder);

    // Anything else, under a key of the caller's ("group/name").
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    void setValue(const QString& key, const QVariant& value);

private:
    int intIn(const QString& key, int minimum, int maximum, int defaultValue) const;
    QSize resolution(const QString& key, QSize defaultValue) const;
    QString folder(const QString& key) const;

    std::unique_ptr<QSettings> m_settings;
};
