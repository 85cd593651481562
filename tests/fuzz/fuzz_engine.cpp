// libFuzzer target: whatever the camera answers to a command, every operation returns one of
// the library's codes or a value, and never reads or writes outside its buffers.
//   cmake -S . -B build-fuzz -DTARSIC4_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
//   cmake --build build-fuzz --target fuzz_engine && build-fuzz/tests/fuzz/fuzz_engine -max_total_time=60
#include "globals.h"
#include "memorystream.h"
#include "scriptedpeer.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Answers the idle probe as a 1.02 camera would, and every command with the fuzzer's bytes.
// Once they are used up it tells the port to give up, so no input waits out a deadline.
class FuzzStream final : public ByteStream
{
public:
    explicit FuzzStream(QByteArray reply) : m_reply(std::move(reply)) {}

    qint64 bytesAvailable() override { return m_out.size(); }
    bool waitForReadyRead(int) override
    {
        if (m_out.isEmpty())
            Tarlink.interrupt();
        return !m_out.isEmpty();
    }
    qint64 read(char* data, qint64 maxSize) override
    {
        const qint64 n = qMin<qint64>(maxSize, m_out.size());
        std::memcpy(data, m_out.constData(), size_t(n));
        m_out.remove(0, n);
        return n;
    }
    qint64 write(const char* data, qint64 size) override
    {
        m_line.append(data, size);
        if (m_line.endsWith("\rGV\r")) {
            m_out += ":ACK\rTarsic4 v1.02\r:";
            m_line.clear();
        } else if (m_line.endsWith('\r')) {
            m_out += m_reply;
            m_reply.clear();
            m_line.clear();
        }
        return size;
    }
    bool flush() override { return true; }
    bool setBaudRate(qint32) override { return true; }
    QString errorString() const override { return {}; }

private:
    QByteArray m_reply;
    QByteArray m_line;
    QByteArray m_out;
};

bool connectOnce()
{
    ScriptedPeer peer(102);
    Tarlink.open(peer.makeStream());
    const bool connected = Tarsic.begin() == 0;
    // The port goes; the camera object stays connected for every input.
    Tarlink.close();
    return connected;
}

void check(long result)
{
    if (result < -ERROR_CODE_COUNT)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool connected = connectOnce();
    if (!connected || size < 1)
        return 0;
    Tarlink.open(std::make_unique<FuzzStream>(QByteArray(reinterpret_cast<const char*>(data) + 1, int(size - 1))));

    static uint16_t frame[80 * 60];
    static uint8_t file[512];
    Tarsic4_tracking_data_t tracking;
    Tarsic4_statistics_data_t statistics;
    Tarsic4_histogram_data_64_t histogram;
    Tarsic4_image_data_t image;
    Tarsic4_directory_entry_t entries[8];
    Tarsic4_disk_information_t information;
    Tarsic4_disk_space_t space;
    Tarsic4_tracking_parameters_t parameters;
    switch (data[0] % 12) {
    case 0: check(Tarsic.cameraRegisterRead(1)); break;
    case 1: check(Tarsic.getButtonDuration()); break;
    case 2: check(Tarsic.getTrackingParameters(&parameters)); break;
    case 3: check(Tarsic.trackColor()); check(Tarsic.getTypeTDataPacket(&tracking)); break;
    case 4: check(Tarsic.getMean()); check(Tarsic.getTypeSDataPacket(&statistics)); break;
    case 5: check(Tarsic.getHistogram(0, 6)); check(Tarsic.getTypeHDataPacket(&histogram)); break;
    case 6: check(Tarsic.trackColor()); check(Tarsic.getTypeFDataPacket(&image)); break;
    case 7: check(Tarsic.listDirectory(entries, 8, 3)); break;
    case 8: check(Tarsic.filePrint("A.TXT", file, sizeof file, 7)); break;
    case 9: check(Tarsic.diskInformation(&information)); check(Tarsic.diskSpace(&space)); break;
    case 10: check(Tarsic.sendFrame(3, 3, frame, 80, 0, 60, 0)); break;
    default: check(Tarsic.sendBitmap(&image)); break;
    }
    Tarlink.close();
    return 0;
}
