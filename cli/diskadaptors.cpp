// The card's listings and files, which come back in windows the caller chooses.
#include "adaptors.h"
#include "recordtext.h"

#include <algorithm>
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
    for (size_t i = 0; i < stored(count, size, offset); ++i)
        print(jsonLine(fieldsOf(entries[i])));
    return count;
}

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
        for (unsigned long offset = 0;; offset += ListingWindow) {
            const int count = printEntries(ListingWindow, offset, print);
            if (count < 0 || offset + ListingWindow >= (unsigned long)count)
                return outcomeOf(count);
        }
    };
    return binding;
}

Binding printFile()
{
    Binding binding;
    binding.parameters = {stringParameter("file")};
    binding.invoke = [](const Arguments& arguments, const Print& print) {
        QByteArray buffer(FileWindow, Qt::Uninitialized);
        for (unsigned long offset = 0;; offset += FileWindow) {
            const int fileSize = printFileWindow(arguments[0].text.constData(), buffer, offset, print);
            if (fileSize < 0 || offset + FileWindow >= (unsigned long)fileSize)
                return outcomeOf(fileSize);
        }
    };
    return binding;
}
