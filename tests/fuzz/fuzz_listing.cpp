// libFuzzer target: a card listing of any lines. The listing is a directory's entry count or
// a code, every stored entry is a terminated name and attribute field (a directory has no
// size), and nothing outside the window asked for is written.
#include "fuzzcamera.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!connectFuzzCamera() || size < 2)
        return 0;
    const size_t window = data[0] % 8;
    const unsigned long offset = data[1] % 4;
    // The lines as the fuzzer gives them, after the acknowledgement and before the prompt.
    QByteArray reply = "ACK\r";
    reply.append(reinterpret_cast<const char*>(data) + 2, int(size - 2));
    reply += "\r:";
    answerWith(reinterpret_cast<const uint8_t*>(reply.constData()), size_t(reply.size()));

    Tarsic4_directory_entry_t entries[8];
    std::memset(entries, 0x5A, sizeof entries);
    const int count = Tarsic.listDirectory(entries, window, offset);
    checkResult(count);
    Tarlink.close();

    const size_t stored = count > long(offset) ? std::min(window, size_t(count) - offset) : 0;
    for (size_t i = 0; i < 8; ++i) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&entries[i]);
        const bool untouched = std::all_of(bytes, bytes + sizeof entries[i], [](unsigned char b) { return b == 0x5A; });
        if (i >= window && !untouched)
            std::abort(); // written outside the window
        if (i < stored) {
            const Tarsic4_directory_entry_t& e = entries[i];
            if (e.name[12] != '\0' || e.attributes[6] != '\0')
                std::abort();
            if (std::strchr(e.attributes, 'D') && e.size != 0)
                std::abort();
        } else if (count >= 0 && !untouched) {
            std::abort(); // a place past the directory's end was filled
        }
    }
    return 0;
}
