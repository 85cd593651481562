/*
 * Maps each remembered choice to a key in a QSettings store and does its checking on the way out,
 * not on the way in. Setters write what they are given; the getters for numbers, sizes and folders
 * pass through intIn, resolution, opacityOf or folder, which swap an unusable value for a default.
 * The window geometry and state, the last port and the generic value() come back as stored. The
 * path given to useFile is looked at only while an object is being constructed.
 */
#include "common/appsettings.h"

#include "networkstream.h"


#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cmath>

namespace {

// Built on first use, so useFile can be called early, whatever the order in which statics are
// initialised.
QString& overrideFile()
{
    static QString path;
    return path;
}

// These texts are the stored format: change one and whatever was saved under the old text is no
// longer found, so its getter falls back to the default.
const QString GeometryKey = QStringLiteral("window/geometry");
const QString StateKey = QStringLiteral("window/state");
const QString TabKey = QStringLiteral("window/tab");
const QString PortKey = QStringLiteral("connection/lastPort");
const QString NetworkPortsKey = QStringLiteral("connection/recentNetworkPorts");
const QString FrameResolutionKey = QStringLiteral("viewing/frameResolution");
const QString DumpResolutionKey = QStringLiteral("viewing/dumpResolution");
const QString LiveViewResolutionKey = QStringLiteral("viewing/liveViewResolution");
const QString BitmapOpacityKey = QStringLiteral("viewing/bitmapOpacity");
const QString FrameOpacityKey = QStringLiteral("viewing/frameOpacity");
const QString HistogramChannelKey = QStringLiteral("tracking/histogramChannel");
const QString HistogramBinsKey = QStringLiteral("tracking/histogramBins");
constexpr int DefaultHistogramBins = 16;
const QString RedRangeKey = QStringLiteral("tracking/redRange");
const QString GreenRangeKey = QStringLiteral("tracking/greenRange");
const QString BlueRangeKey = QStringLiteral("tracking/blueRange");
const QString OpenFolderKey = QStringLiteral("folders/open");
const QString SaveFolderKey = QStringLiteral("folders/save");
const QString RecordFolderKey = QStringLiteral("folders/record");

// Both ends count as valid, and a value outside is replaced, not clamped: 1.2 gives the default,
// not 1.0. A missing key arrives as an invalid QVariant, which leaves ok false and gives the
// default as well.
double opacityOf(const QVariant& value, double defaultValue)
{
    bool ok = false;
    const double opacity = value.toDouble(&ok);
    return ok && std::isfinite(opacity) && opacity >= 0.0 && opacity <= 1.0 ? opacity : defaultValue;
}

} // namespace

// Without an override, QSettings finds its place from the organisation and application names set
// on QCoreApplication, so these must be set before the first object is made.
AppSettings::AppSettings()
    : m_settings(overrideFile().isEmpty() ? std::make_unique<QSettings>()
                                          : std::make_unique<QSettings>(overrideFile(), QSettings::IniFormat))
{
}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
AppSettings::~AppSettings() = default;

// Objects that already exist keep the store they opened.
void AppSettings::useFile(const QString& path)
{
    overrideFile() = path;
}

// A missing key, text that is no number and a number outside the range all give defaultValue,
// which is itself not checked against the range. Both limits are included.
int AppSettings::intIn(const QString& key, int minimum, int maximum, int defaultValue) const
{
    bool ok = false;
    const int value = m_settings->value(key).toInt(&ok);
    return ok && value >= minimum && value <= maximum ? value : defaultValue;
}

// 640 by 60 passes, while 100 by 60 fails because no halving of 640 gives 100. The invalid size
// that a missing key reads as fails too, which is how resolution() comes to its default.
bool AppSettings::isCameraResolution(QSize resolution)
{
    // Each side is the full one halved up to three times, independently of the other.
    const auto isStep = [](int value, int full) {
        for (int shift = 0; shift < 4; ++shift) {
            // The shift binds tighter than the comparison, so value is compared with the halved
            // side.
            if (value == full >> shift)
                return true;
        }
        return false;
    };
    return isStep(resolution.width(), 640) && isStep(resolution.height(), 480);
}

QSize AppSettings::resolution(const QString& key, QSize defaultValue) const
{
    const QSize value = m_settings->value(key).toSize();
    return isCameraResolution(value) ? value : defaultValue;
}

// Checked at each reading, and the stored path is left alone: a folder on a drive that is
// unplugged gives the home folder now and comes back once the drive does.
QString AppSettings::folder(const QString& key) const
{
    const QString value = m_settings->value(key).toString();
    return !value.isEmpty() && QFileInfo(value).isDir() ? value : QDir::homePath();
}

QByteArray AppSettings::windowGeometry() const
{
    return m_settings->value(GeometryKey).toByteArray();
}

void AppSettings::setWindowGeometry(const QByteArray& geometry)
{
    m_settings->setValue(GeometryKey, geometry);
}

QByteArray AppSettings::windowState() const
{
    return m_settings->value(StateKey).toByteArray();
}

void AppSettings::setWindowState(const QByteArray& state)
{
    m_settings->setValue(StateKey, state);
}

// The upper limit only rules out absurd numbers. How many tabs there are is not known here, so an
// index past the last one can still be returned.
int AppSettings::lastTab() const
{
    return intIn(TabKey, 0, 1000, 0);
}

void AppSettings::setLastTab(int index)
{
    m_settings->setValue(TabKey, index);
}

QString AppSettings::lastPort() const
{
    return m_settings->value(PortKey).toString();
}

// Any port becomes the last one, but only a network port enters the recent list. Removing it
// before putting it in front moves a known port instead of doubling it: with A, B, C, D, E stored,
// C gives C, A, B, D, E, and a new F gives F, A, B, C, D.
void AppSettings::setLastPort(const QString& port)
{
    m_settings->setValue(PortKey, port);
    if (!isNetworkPortName(port))
        return;
    QStringList recent = recentNetworkPorts();
    recent.removeAll(port);
    recent.prepend(port);
    m_settings->setValue(NetworkPortsKey, recent.mid(0, MaxRecentNetworkPorts));
}

QStringList AppSettings::recentNetworkPorts() const
{
    QStringList recent;
    for (const QString& port : m_settings->value(NetworkPortsKey).toStringList()) {
        // Only well-formed names, each once: the file may have been edited by hand.
        if (parseNetworkPortName(port, nullptr) && !recent.contains(port) && recent.size() < MaxRecentNetworkPorts)
            recent.append(port);
    }
    return recent;
}

QSize AppSettings::frameResolution() const
{
    return resolution(FrameResolutionKey, QSize(640, 480));
}

void AppSettings::setFrameResolution(QSize resolution)
{
    m_settings->setValue(FrameResolutionKey, resolution);
}

QSize AppSettings::dumpResolution() const
{
    return resolution(DumpResolutionKey, QSize(640, 480));
}

void AppSettings::setDumpResolution(QSize resolution)
{
    m_settings->setValue(DumpResolutionKey, resolution);
}

QSize AppSettings::liveViewResolution() const
{
    return resolution(LiveViewResolutionKey, QSize(80, 60));
}

void AppSettings::setLiveViewResolution(QSize resolution)
{
    m_settings->setValue(LiveViewResolutionKey, resolution);
}

double AppSettings::bitmapOpacity() const
{
    return opacityOf(m_settings->value(BitmapOpacityKey), 0.5);
}

void AppSettings::setBitmapOpacity(double opacity)
{
    m_settings->setValue(BitmapOpacityKey, opacity);
}

double AppSettings::frameOpacity() const
{
    return opacityOf(m_settings->value(FrameOpacityKey), 1.0);
}

void AppSettings::setFrameOpacity(double opacity)
{
    m_settings->setValue(FrameOpacityKey, opacity);
}

int AppSettings::histogramChannel() const
{
    return intIn(HistogramChannelKey, 0, 2, 0);
}

void AppSettings::setHistogramChannel(int channel)
{
    m_settings->setValue(HistogramChannelKey, channel);
}

int AppSettings::histogramBins() const
{
    // 16 bins until the user picks: enough to show a spread, few enough to read each bar.
    const int bins = intIn(HistogramBinsKey, 1, 64, DefaultHistogramBins);
    // A power of two shares no bit with the number below it: 16 & 15 is 0, but 24 & 23 is 16, so
    // 24 gives the default. Zero would pass this test, which is why the range above starts at 1.
    return (bins & (bins - 1)) == 0 ? bins : DefaultHistogramBins;
}

void AppSettings::setHistogramBins(int bins)
{
    m_settings->setValue(HistogramBinsKey, bins);
}

// Each colour falls back by itself: a stored green of 300 becomes 30 while red and blue keep their
// values. The defaults come from the struct's initialisers, so they are set in one place.
AppSettings::TrackingRanges AppSettings::trackingRanges() const
{
    const TrackingRanges defaults;
    return {intIn(RedRangeKey, 0, 255, defaults.red), intIn(GreenRangeKey, 0, 255, defaults.green),
            intIn(BlueRangeKey, 0, 255, defaults.blue)};
}

void AppSettings::setTrackingRanges(const TrackingRanges& ranges)
{
    m_settings->setValue(RedRangeKey, ranges.red);
    m_settings->setValue(GreenRangeKey, ranges.green);
    m_settings->setValue(BlueRangeKey, ranges.blue);
}

QString AppSettings::openFolder() const
{
    return folder(OpenFolderKey);
}

void AppSettings::setOpenFolder(const QString& folder)
{
    m_settings->setValue(OpenFolderKey, folder);
}

QString AppSettings::saveFolder() const
{
    return folder(SaveFolderKey);
}

void AppSettings::setSaveFolder(const QString& folder)
{
    m_settings->setValue(SaveFolderKey, folder);
}

QString AppSettings::recordFolder() const
{
    return folder(RecordFolderKey);
}

void AppSettings::setRecordFolder(const QString& folder)
{
    m_settings->setValue(RecordFolderKey, folder);
}

// Nothing is checked here, and defaultValue is used only when the key is absent. The store is the
// same one as above, so a caller's key must differ from the keys of this file.
QVariant AppSettings::value(const QString& key, const QVariant& defaultValue) const
{
    return m_settings->value(key, defaultValue);
}

void AppSettings::setValue(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
}
