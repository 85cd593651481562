/*
 * Turns packets into CSV lines, collects them in memory and writes them out in blocks. Each add
 * method goes through beginRow(), appends its fields with commas for the columns it has no value
 * for, and ends in endRow(), which flushes by size or starts the timer. The layout fixed by
 * beginStream() decides the columns, so the header and the rows must agree on their order:
 * tracking, statistics, bins, pixels. A write that fails ends in fail(), which closes the file
 * before it tells anyone.
 */
#include "tracking/recorder.h"

#include "common/filereader.h"
#include "common/filewriter.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Rows wait in memory at most this long before they go to the file.
constexpr int FlushIntervalMs = 1000;
// ... or until this much is waiting.
constexpr qsizetype FlushBytes = 256 * 1024;

// These counts must match the names in writeHeader() and the values the add methods append, or the
// later columns shift.
constexpr int TrackingColumns = 8;
constexpr int StatisticsColumns = 12;
constexpr int BitmapColumns = int(sizeof(Tarsic4_image_data_t::pixels));

void appendNumber(QByteArray& row, qint64 value)
{
    row += ',';
    row += QByteArray::number(value);
}

void appendEmpty(QByteArray& row, int count)
{
    // One comma for each column left empty; a count of 0 adds nothing.
    row.append(count, ',');
}

// The header names of a list field: "bins0", "bins1" ... as the client's CSV has them.
void appendListNames(QByteArray& header, const char* name, int count)
{
    for (int i = 0; i < count; ++i)
        header += ',' + QByteArray(name) + QByteArray::number(i);
}

} // namespace

// The bin count must match exactly, since each bin has its own column: a file with 32 bins takes a
// stream with 32 or none, but not one with 16.
bool Recorder::Layout::covers(const Layout& other) const
{
    return (tracking || !other.tracking) && (statistics || !other.statistics) && (bitmap || !other.bitmap)
        && (other.histogramBins == 0 || other.histogramBins == histogramBins);
}

Recorder::Recorder(QObject* parent)
    : QObject(parent)
{
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(FlushIntervalMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &Recorder::flush);
}

Recorder::~Recorder()
{
    stop();
}

bool Recorder::start(const QString& path, QString* error)
{
    // A recording still running is flushed to its own file before the path and counters are reset.
    stop();
    m_firstPath = path;
    m_parts.clear();
    m_rows = 0;
    m_layout = {};
    // The header waits for beginStream(), because the columns are not known until a stream gives
    // its layout.
    m_headerWritten = false;
    if (!open(path, error))
        return false;
    // Started here and not in open(), so that a continuation file keeps counting from the same
    // moment.
    m_clock.start();
    return true;
}

bool Recorder::open(const QString& path, QString* error)
{
    m_path = path;
    m_device = m_inode = 0;
    m_fileBytes = 0;
    m_seekable = false;
    const auto refuse = [&](const QString& why) {
        if (error)
            *error = tr("Could not open %1 for the recording: %2.").arg(QDir::toNativeSeparators(path), why);
        return false;
    };
#ifdef Q_OS_UNIX
    // Without O_NONBLOCK, opening a named pipe would hold the window until a reader comes.
    const QByteArray native = QFile::encodeName(path);
    // O_TRUNC is left out on purpose: the file is emptied further down, once fstat() has shown
    // that it is a regular file.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    struct stat info;
    if (fd < 0) {
        // Saved at once, because the stat() below may overwrite errno.
        const int code = errno;
        // A pipe without a reader refuses a non-blocking writer with "No such device or address".
        if (::stat(native.constData(), &info) == 0 && S_ISFIFO(info.st_mode))
            return refuse(FileReader::notAFile(info.st_mode));
        return refuse(QString::fromLocal8Bit(std::strerror(code)));
    }
    // A file, or a character device such as a terminal or /dev/null.
    if (::fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISCHR(info.st_mode))) {
        const QString why = FileReader::notAFile(info.st_mode);
        ::close(fd);
        return refuse(why);
    }
    // Writes wait for the disk as they should.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_seekable = S_ISREG(info.st_mode);
    if ((m_seekable && ::ftruncate(fd, 0) != 0) ||
        !m_file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return refuse(why);
    }
    m_device = quint64(info.st_dev);
    m_inode = quint64(info.st_ino);
#else
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return refuse(m_file.errorString());
#endif
    // Added only after the open has succeeded, so parts() lists no file that was refused. endRow()
    // counts into the last entry.
    m_parts.append({path, 0});
    return true;
}

bool Recorder::stillOurFile() const
{
#ifdef Q_OS_UNIX
    // Writing to a file that has been removed succeeds, and the rows would be lost unseen.
    struct stat info;
    // Looks the path up anew; the open descriptor would still find a file whose name is gone.
    if (::stat(QFile::encodeName(m_path).constData(), &info) != 0)
        return false;
    // Character devices (a terminal, /dev/null) have no lasting identity worth checking.
    return S_ISCHR(info.st_mode) || (quint64(info.st_dev) == m_device && quint64(info.st_ino) == m_inode);
#else
    return QFileInfo::exists(m_path);
#endif
}

void Recorder::stop()
{
    if (!isRecording())
        return;
    flush();
    closeFile();
}

// Drops whatever is still buffered, so rows to be kept must be flushed first. The path, parts and
// row counts stay, and can still be read after the recording has ended.
void Recorder::closeFile()
{
    m_flushTimer.stop();
    m_buffer.clear();
    m_bufferedRows = 0;
    m_headerBuffered = false;
    m_file.close();
}

void Recorder::beginStream(const Layout& layout)
{
    if (!isRecording() || layout.kinds() == 0)
        return;
    // The first stream decides the columns of the file.
    if (!m_headerWritten) {
        m_layout = layout;
        writeHeader();
        return;
    }
    if (m_layout.covers(layout))
        return;
    // Other columns than the file has: the recording goes on in a file of its own beside it,
    // on the same clock.
    if (!flush())
        return;
    m_file.close();
    const QFileInfo first(m_firstPath);
    // Built from the first path, so numbers do not pile up: after "run.csv" come "run-2.csv" and
    // "run-3.csv", not "run-2-3.csv".
    QString name = first.completeBaseName() + QLatin1Char('-') + QString::number(m_parts.size() + 1);
    if (!first.suffix().isEmpty())
        name += QLatin1Char('.') + first.suffix();
    QString error;
    if (!open(first.dir().filePath(name), &error)) {
        closeFile();
        Q_EMIT failed(error + QLatin1Char('\n') + tr("The recording has stopped; the stream goes on."));
        return;
    }
    // Replaces the old layout instead of joining it. Tracking, then statistics, then tracking
    // again thus makes three files.
    m_layout = layout;
    writeHeader();
}

void Recorder::writeHeader()
{
    QByteArray header = "time";
    // beginRow() writes the type under the same condition; the two must change together.
    if (m_layout.kinds() > 1)
        header += ",type";
    if (m_layout.tracking)
        header += ",mx,my,x1,y1,x2,y2,pixels,confidence";
    if (m_layout.statistics)
        header += ",RMean,GMean,BMean,RMedian,GMedian,BMedian,RMode,GMode,BMode,RStDev,GStDev,BStDev";
    appendListNames(header, "bins", m_layout.histogramBins);
    if (m_layout.bitmap)
        appendListNames(header, "pixels", BitmapColumns);
    m_buffer += header + '\n';
    m_headerWritten = true;
    // Tells keepWholeRows() that the buffer's first line is not a row.
    m_headerBuffered = true;
}

bool Recorder::beginRow(char type, bool fits)
{
    if (!isRecording())
        return false;
    if (!m_headerWritten || !fits) {
        // A packet that came without its stream being announced: its kind alone.
        Layout layout;
        layout.tracking = type == 'T';
        layout.statistics = type == 'S';
        layout.bitmap = type == 'F';
        beginStream(layout);
        // beginStream() may have ended the recording, through a failed flush or a next file that
        // would not open.
        if (!isRecording())
            return false;
    }
    const qint64 ms = m_clock.elapsed();
    // The padding keeps the fraction right: 5042 ms gives "5.042", where a bare 42 would read as
    // "5.42".
    m_row = QByteArray::number(ms / 1000) + '.' + QByteArray::number(ms % 1000).rightJustified(3, '0');
    if (m_layout.kinds() > 1) {
        m_row += ',';
        m_row += type;
    }
    return true;
}

void Recorder::endRow()
{
    m_buffer += m_row;
    m_buffer += '\n';
    // Counted before the flush, because keepWholeRows() takes the rows that were lost off these
    // same totals.
    ++m_rows;
    ++m_bufferedRows;
    ++m_parts.last().rows;
    // The timer is not restarted while it runs, or a steady stream would keep pushing the flush
    // back.
    if (m_buffer.size() >= FlushBytes)
        flush();
    else if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void Recorder::addTracking(const Tarsic4_tracking_data_t& p)
{
    if (!beginRow('T', m_layout.tracking))
        return;
    for (qint64 value : {p.mx, p.my, p.x1, p.y1, p.x2, p.y2, p.pixels, p.confidence})
        appendNumber(m_row, value);
    if (m_layout.statistics)
        appendEmpty(m_row, StatisticsColumns);
    // With 32 bins and no bitmap this adds 32 commas, so that every row has as many fields as the
    // header.
    appendEmpty(m_row, m_layout.histogramBins + (m_layout.bitmap ? BitmapColumns : 0));
    endRow();
}

void Recorder::addStatistics(const Tarsic4_statistics_data_t& p)
{
    if (!beginRow('S', m_layout.statistics))
        return;
    if (m_layout.tracking)
        appendEmpty(m_row, TrackingColumns);
    for (qint64 value : {p.RMean, p.GMean, p.BMean, p.RMedian, p.GMedian, p.BMedian, p.RMode, p.GMode, p.BMode,
                         p.RStDev, p.GStDev, p.BStDev})
        appendNumber(m_row, value);
    appendEmpty(m_row, m_layout.histogramBins + (m_layout.bitmap ? BitmapColumns : 0));
    endRow();
}

void Recorder::addHistogram(const uint8_t* bins, int count)
{
    // The bin count is checked here, which is why beginRow() is then told that the row fits.
    // Another count leads to a new file, or to the header if there is none yet.
    if (isRecording() && m_layout.histogramBins != count) {
        Layout layout;
        layout.histogramBins = count;
        beginStream(layout);
    }
    if (!beginRow('H', true))
        return;
    // With both tracking and statistics in the file, 8 + 12 = 20 commas come before the first bin.
    appendEmpty(m_row, (m_layout.tracking ? TrackingColumns : 0) + (m_layout.statistics ? StatisticsColumns : 0));
    for (int i = 0; i < count; ++i)
        appendNumber(m_row, bins[i]);
    if (m_layout.bitmap)
        appendEmpty(m_row, BitmapColumns);
    endRow();
}

void Recorder::addBitmap(const Tarsic4_image_data_t& p)
{
    if (!beginRow('F', m_layout.bitmap))
        return;
    appendEmpty(m_row, (m_layout.tracking ? TrackingColumns : 0) + (m_layout.statistics ? StatisticsColumns : 0)
                           + m_layout.histogramBins);
    for (uint8_t byte : p.pixels)
        appendNumber(m_row, byte);
    endRow();
}

bool Recorder::flush()
{
    if (!isRecording())
        return false;
    // Stopped so that the next row starts a full interval of its own.
    m_flushTimer.stop();
    if (m_buffer.isEmpty())
        return true;
    if (!stillOurFile()) {
        fail(tr("The recording file %1 has been removed or replaced.")
                 .arg(QDir::toNativeSeparators(m_path)));
        return false;
    }
    QString problem;
    const qint64 written = FileWriter::writeAll(m_file.handle(), m_buffer.constData(), m_buffer.size(), &problem);
    if (written < m_buffer.size()) {
        // Must come before fail(), which clears the buffer and the counts this works from.
        keepWholeRows(written);
        fail(tr("Could not write to the recording file %1: %2.")
                 .arg(QDir::toNativeSeparators(m_path), problem));
        return false;
    }
    // Grows only after a complete write, so it marks where the current buffer begins in the file.
    m_fileBytes += written;
    m_buffer.clear();
    m_bufferedRows = 0;
    m_headerBuffered = false;
    return true;
}

// Finds the last line end among the bytes written. For a buffer "aa\nbbb\n" with 5 bytes written,
// the line end at index 2 gives kept = 3, and the file is cut 3 bytes past m_fileBytes. One of two
// rows stays, so both totals drop by one.
void Recorder::keepWholeRows(qint64 written)
{
    // A row cut short by a full disk is taken back off the file: it ends on the last whole row.
    const qsizetype kept = written > 0 ? m_buffer.lastIndexOf('\n', qsizetype(written) - 1) + 1 : 0;
#ifdef Q_OS_UNIX
    // Cutting gives room back, so it works on a full disk too.
    if (m_seekable && kept < written) {
        [[maybe_unused]] const int cut = ::ftruncate(m_file.handle(), off_t(m_fileBytes + kept));
    }
#endif
    const qint64 lines = m_buffer.left(kept).count('\n');
    const qint64 keptRows = lines - (m_headerBuffered && lines > 0 ? 1 : 0);
    m_rows -= m_bufferedRows - keptRows;
    m_parts.last().rows -= m_bufferedRows - keptRows;
}

void Recorder::fail(const QString& reason)
{
    // Closed before the signal, so a receiver already finds isRecording() false, and later packets
    // cannot report the failure again.
    closeFile();
    Q_EMIT failed(reason + QLatin1Char('\n')
                  + tr("The recording has stopped; the stream goes on. Make room or choose another file, "
                       "then press Record to record again."));
}
