/*
 * Splits the bytes of one read into pieces and gives each the rate it was most likely sent at.
 * seen() collects the rates between reads; take() uses them up and leaves only the current one for
 * the next read.
 */
#include "simhostrates.h"

namespace sim {

void HostRateLog::seen(qint32 baud)
{
    if (baud > 0 && (m_rates.isEmpty() || m_rates.constLast() != baud))
        m_rates.append(baud);
}

QList<RatedBytes> HostRateLog::take(QByteArrayView bytes, qint32 baudNow)
{
    seen(baudNow);
    if (baudNow <= 0 && !m_rates.isEmpty())
        baudNow = m_rates.constLast();
    QList<RatedBytes> pieces;
    if (m_rates.size() <= 1) {
        pieces.append({bytes.toByteArray(), baudNow});
    } else {
        qsizetype start = 0;
        for (qsizetype i = 1; i < bytes.size(); ++i) {
            if (bytes[i] == '\0' && bytes[i - 1] != '\0') {
                pieces.append({bytes.sliced(start, i - start).toByteArray(), 0});
                start = i;
            }
        }
        if (start < bytes.size())
            pieces.append({bytes.sliced(start).toByteArray(), 0});
        // From the end; pieces older than the oldest rate seen keep that rate.
        qsizetype rate = m_rates.size() - 1;
        // With rates 19200, 115200 and three pieces, the last gets 115200 and the two before it
        // 19200.
        for (qsizetype i = pieces.size() - 1; i >= 0; --i) {
            pieces[i].baud = m_rates.at(rate);
            if (rate > 0)
                --rate;
        }
    }
    m_rates.clear();
    seen(baudNow);
    return pieces;
}

} // namespace sim
