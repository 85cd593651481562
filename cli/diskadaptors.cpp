// The card's listings and files, which come back in windows the caller chooses.
#include "adaptors.h"
#include "recordtext.h"

#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace {
// A FAT directory holds at most this many entries.
constexpr qint64 MostEntries = 65536;

// How many of the `size` places from `offset` on a result of `total` filled.
size_t stored(long total, size_t size, unsigned long offset)
{
    return total > long(offset) ? std::min(size, size_t(total - long(offset))) : 0;
}

// Lists the window of the current directory and prints its entries; the directory's entry
// count, or the failure.
int printEntries(size_t size, unsigned long offset, const Print& print)
{
    std::vector<Tarsic4_directory_entry_t> entries(size);
    const int count = Tarsic.listDirectory(entries.data(), size, offset);
    for (size_t i = 0; i < stored(count, size, offset); ++i) {
        if (!print(jsonLine(fieldsOf(entries[i]))))
            break;
    }
    return count;
}

// Address space for a whole file: the library reports at most INT_MAX bytes. Pages are
// taken from the system only as the file's bytes arrive.
class FileBuffer
{
public:
    FileBuffer()
    {
        void* p = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        m_data = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
    }
    ~FileBuffer()
    {
        if (m_data)
            munmap(m_data, Size);
    }
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    uint8_t* data() const { return m_data; }
    size_t size() const { return Size; }

private:
    static constexpr size_t Size = size_t(INT_MAX);
    uint8_t* m_data = nullptr;
};

// Reads the file, prints the window of it that `buffer` keeps; the file's size, or the failure.
int printFileWindow(const char* path, QByteArray& buffer, unsigned long offset, const Print& print)
{
    auto* bytes = reinterpret_cast<uint8_t*>(buffer.data());
    const int fileSize = Tarsic.filePrint(path, bytes, size_t(buffer.size()), offset);
    const size_t kept = stored(fileSize, size_t(buffer.size()), offset);
    if (kept > 0)
        print(QByteArray::fromRawData(buffer.constData(), qsizetype(kept)));
    return fileSize;
}
} // namespace

Binding listDirectoryCall()
{
    Binding binding;
    binding.parameters = {numberParameter("size", 0, MostEntries),
                          numberParameter("offset", 0, std::numeric_limits<qint64>::max())};
    binding.invoke = [](const Arguments& arguments, const Print& print) {
        const int count = printEntries(size_t(arguments[0].number), (unsigned long)arguments[1].number, print);
        if (count >= 0)
            print(printNumber(count));
        return outcomeOf(count);
    };
    return binding;
}

Binding filePrintCall()
{
    Binding binding;
    binding.parameters = {stringParameter("filePathAndName"), numberParameter("size", 0, FileWindow),
                          numberParameter("offset", 0, std::numeric_limits<qint64>::max())};
    binding.invoke = [](const Arguments& arguments, const Print& print) {
        QByteArray buffer(qsizetype(arguments[1].number), Qt::Uninitialized);
        const int fileSize = printFileWindow(arguments[0].text.constData(), buffer,
                                             (unsigned long)arguments[2].number, print);
        return outcomeOf(fileSize);
    };
    return binding;
}

Binding listAll(bool inPath)
{
    Binding binding;
    if (inPath)
        binding.parameters = {stringParameter("path")};
    binding.invoke = [inPath](const Arguments& arguments, const Print& print) {
        if (inPath) {
            const int changed = Tarsic.changeDirectory(arguments[0].text.constData());
            if (changed < 0)
                return outcomeOf(changed);
        }
        // One listing holds the whole directory: asking again for each part would cost a
        // listing of every entry each time, and a card that changed meanwhile would repeat or
        // skip entries.
        const int count = printEntries(size_t(MostEntries), 0, print);
        if (count > MostEntries) {
            return Outcome{0, {}, {},
                           QStringLiteral("the directory holds %1 entries; only the first %2 are listed")
                               .arg(count)
                               .arg(MostEntries)};
        }
        return outcomeOf(count);
    };
    return binding;
}

Binding printFile()
{
    Binding binding;
    binding.parameters = {stringParameter("file")};
    binding.invoke = [](const Arguments& arguments, const Print& print) {
        // Room for the largest file the camera can report, committed only as it fills.
        FileBuffer buffer;
        if (!buffer.data())
            return Outcome{0, QStringLiteral("cannot set aside memory to read %1 into")
                                  .arg(QString::fromLatin1(arguments[0].text))};
        const int fileSize = Tarsic.filePrint(arguments[0].text.constData(), buffer.data(), buffer.size(), 0);
        if (fileSize > 0)
            print(QByteArray::fromRawData(reinterpret_cast<const char*>(buffer.data()), fileSize));
        return outcomeOf(fileSize);
    };
    return binding;
}

Binding changeAttributesVerb()
{
    Binding binding = call(&Tarsic4::changeAttributes, printNothing, "path", "attributes");
    binding.parameters[1] = attributesParameter("attributes");
    return binding;
}
