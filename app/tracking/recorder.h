#pragma once

#include "tarsic4_records.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

// Writes the packets of streams to a CSV file, one row a packet, across as many streams as
// run while it records. The first column is `time`, seconds since the recording began to the
// millisecond; then a `type` column (T, S, H or F) when a stream sends packets of several
// kinds; then the packets' fields under the records' names, empty where a row's packet has no
// such field. Rows reach the file at least once a second and whenever flush() is called. A
// write that fails stops the recording and is reported once through failed(), naming its
// cause; the file then ends on its last whole row.
class Recorder : public QObject
{
    Q_OBJECT

public:
    // The kinds of packet a stream sends; they fix the columns of the file it is recorded to.
    struct Layout
    {
        bool tracking = false;
        bool statistics = false;
        int histogramBins = 0; // 0: no histogram packets
        bool bitmap = false;

        int kinds() const { return tracking + statistics + (histogramBins > 0) + bitmap; }
        // Every packet of `other` has its columns in a file of this layout.
        bool covers(const Layout& other) const;
    };

    explicit Recorder(QObject* parent = nullptr);
    // Flushes and closes the file.
    ~Recorder() override;

    // Starts a new recording into `path` (created or emptied); false with a message when the
    // file cannot be opened.
    bool start(const QString& path, QString* error);
    // Flushes and closes; the file keeps every row.
    void stop();
    bool isRecording() const { return m_file.isOpen(); }
    // The file rows go to now; a stream whose packets do not fit the columns of the file
    // continues the recording in a file next to it ("name-2.csv").
    QString fileName() const { return m_path; }
    // The rows recorded: in the file or on their way there.
    qint64 rows() const { return m_rows; }
    // The files of the recording so far, the first one first, and the rows each got.
    struct Part
    {
        QString path;
        qint64 rows = 0;
    };
    QList<Part> parts() const { return m_parts; }

    // A stream starts; its packets follow.
    void beginStream(const Layout& layout);
    void addTracking(const Tarsic4_tracking_data_t& packet);
    void addStatistics(const Tarsic4_statistics_data_t& packet);
    void addHistogram(const uint8_t* bins, int count);
    void addBitmap(const Tarsic4_image_data_t& packet);

    // Hands every buffered row to the file; false when that failed (the recording stopped).
    bool flush();

Q_SIGNALS:
    // A write failed and the recording stopped; the message says what happened to which file.
    void failed(const QString& message);

private:
    bool open(const QString& path, QString* error);
    void writeHeader();
    // Starts a row of this kind at the current time; false when nothing is recorded.
    bool beginRow(char type, bool fits);
    void endRow();
    void fail(const QString& reason);
    // After a write that stopped `written` bytes into the buffer.
    void keepWholeRows(qint64 written);
    void closeFile();
    // The file at our path is still the one we write to (not removed or replaced).
    bool stillOurFile() const;

    QFile m_file;
    QString m_path; // of the file rows go to now
    QString m_firstPath;
    QList<Part> m_parts;
    Layout m_layout;
    bool m_headerWritten = false;
    QByteArray m_buffer;
    qint64 m_bufferedRows = 0;
    bool m_headerBuffered = false;
    QByteArray m_row;
    qint64 m_rows = 0;
    // Bytes in the file so far, and whether it can be cut back (a file, not a device).
    qint64 m_fileBytes = 0;
    bool m_seekable = false;
    QElapsedTimer m_clock;
    QTimer m_flushTimer;
    // Identity of the file opened, to notice it being removed or replaced.
    quint64 m_device = 0, m_inode = 0;
};
