// libFuzzer target: a stream of any bytes after the camera acknowledged a stream command. The
// packet reads return a code or 0, and never read or write outside their records.
#include "fuzzcamera.h"

namespace {
// Starts the stream the first byte names and reads one packet of its kind.
long readPacket(uint8_t kind)
{
    switch (kind % 10) {
    case 0: {
        Tarsic4_tracking_data_t t;
        const int started = Tarsic.trackColor();
        return started < 0 ? started : Tarsic.getTypeTDataPacket(&t);
    }
    case 1: {
        Tarsic4_statistics_data_t s;
        const int started = Tarsic.getMean();
        return started < 0 ? started : Tarsic.getTypeSDataPacket(&s);
    }
    case 2: {
        Tarsic4_image_data_t f;
        const int started = Tarsic.trackColor();
        return started < 0 ? started : Tarsic.getTypeFDataPacket(&f);
    }
    default:
        break;
    }
    // Histograms of each bin count, 1 to 64.
    const int bins = (kind % 10) - 3;
    const int started = Tarsic.getHistogram(0, bins);
    if (started < 0)
        return started;
    switch (bins) {
    case 0: { Tarsic4_histogram_data_1_t h; return Tarsic.getTypeHDataPacket(&h); }
    case 1: { Tarsic4_histogram_data_2_t h; return Tarsic.getTypeHDataPacket(&h); }
    case 2: { Tarsic4_histogram_data_4_t h; return Tarsic.getTypeHDataPacket(&h); }
    case 3: { Tarsic4_histogram_data_8_t h; return Tarsic.getTypeHDataPacket(&h); }
    case 4: { Tarsic4_histogram_data_16_t h; return Tarsic.getTypeHDataPacket(&h); }
    case 5: { Tarsic4_histogram_data_32_t h; return Tarsic.getTypeHDataPacket(&h); }
    default: { Tarsic4_histogram_data_64_t h; return Tarsic.getTypeHDataPacket(&h); }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!connectFuzzCamera() || size < 1)
        return 0;
    QByteArray reply = "ACK\r";
    reply.append(reinterpret_cast<const char*>(data) + 1, int(size - 1));
    answerWith(reinterpret_cast<const uint8_t*>(reply.constData()), size_t(reply.size()));
    const long result = readPacket(data[0]);
    if (result > 0)
        std::abort(); // a packet read gives 0 or a code
    checkResult(result);
    Tarlink.close();
    return 0;
}
