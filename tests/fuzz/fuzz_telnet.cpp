// libFuzzer target: whatever a network peer sends. The first byte cuts the input in two, as
// the network may; the decoder reads it the same either way, holds no more of a command than
// its bound, never makes data out of nothing, and what it passes on as data goes back out
// escaped so that it decodes to itself.
#include "networkstream.h"
#include "rfc2217.h"

#include <cstdlib>

namespace {

struct Decoded {
    QByteArray data;
    std::vector<rfc2217::Command> commands;
};

Decoded decode(QByteArrayView first, QByteArrayView second)
{
    rfc2217::Decoder decoder;
    Decoded out;
    decoder.decode(first, out.data, out.commands);
    decoder.decode(second, out.data, out.commands);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArrayView wire(reinterpret_cast<const char*>(bytes) + 1, qsizetype(size - 1));
    const qsizetype cut = wire.isEmpty() ? 0 : bytes[0] % (wire.size() + 1);
    const Decoded whole = decode(wire, {});
    const Decoded split = decode(wire.first(cut), wire.sliced(cut));
    if (!(whole.data == split.data && whole.commands == split.commands))
        std::abort();
    if (whole.data.size() > wire.size())
        std::abort();
    for (const rfc2217::Command& command : whole.commands) {
        if (command.body.size() > rfc2217::Decoder::MaxBody || command.at > whole.data.size())
            std::abort();
    }
    const Decoded back = decode(rfc2217::escape(whole.data), {});
    if (back.data != whole.data || !back.commands.empty())
        std::abort();
    return 0;
}
