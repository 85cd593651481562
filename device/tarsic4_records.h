// SPDX-License-Identifier: MIT
#pragma once

// Plain records the camera fills in; the caller owns them.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tarsic4 {

// Colour bounds of colour tracking.
struct TrackingParameters
{
    int32_t redMin;
    int32_t redMax;
    int32_t greenMin;
    int32_t greenMax;
    int32_t blueMin;
    int32_t blueMax;
};

// The part of the image that tracking and statistics look at.
struct TrackingWindow
{
    int32_t topLeftX;
    int32_t topLeftY;
    int32_t bottomRightX;
    int32_t bottomRightY;
};

// The 80 x 60 tracking bitmap: row r is bytes 10 r ... 10 r + 9, column c is bit 7 - c % 8
// of byte c / 8 (the leftmost pixel in the most significant bit).
struct Bitmap
{
    uint8_t pixels[600];
};

// One histogram packet, one value per bin, lowest channel values first; the camera sends
// 1, 2, 4, 8, 16, 32 or 64 bins.
template <size_t Bins>
struct Histogram
{
    uint8_t bins[Bins];
};

// Per-channel statistics of the statistics window.
struct Statistics
{
    int32_t RMean;
    int32_t GMean;
    int32_t BMean;
    int32_t RMedian;
    int32_t GMedian;
    int32_t BMedian;
    int32_t RMode;
    int32_t GMode;
    int32_t BMode;
    int32_t RStDev;
    int32_t GStDev;
    int32_t BStDev;
};

// One colour-tracking result.
struct TrackingResult
{
    int32_t mx;
    int32_t my;
    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
    int32_t pixels;
    int32_t confidence;
};

// One entry of a card directory listing.
struct DirectoryEntry
{
    uint32_t size;       // 0 for directories
    char name[13];       // the 8.3 name padded with spaces, as sent
    char attributes[7];  // laid out as EntryAttributes
};

// The attribute characters of an entry; a position that does not hold its letter is clear.
struct EntryAttributes
{
    char readOnly;   // 'R'
    char hidden;     // 'H'
    char system;     // 'S'
    char volumeID;   // 'V'
    char directory;  // 'D'
    char archive;    // 'A'
    char nullTerminator;
};

struct DiskInformation
{
    uint32_t diskSignature;
    uint32_t volumeIdentification;
    uint32_t countOfDataSectors;
    uint32_t bytesPerSector;
    uint32_t sectorsPerCluster;
    uint32_t countOfClusters;
    char volumeLabel[12];
    char fileSystemType[9];
};

struct DiskSpace
{
    uint32_t freeSectorCount;
    uint32_t usedSectorCount;
};

static_assert(sizeof(Bitmap) == 600, "the bitmap is sent as 600 raw bytes");
static_assert(sizeof(EntryAttributes) == sizeof(DirectoryEntry::attributes),
              "the attribute layout covers the entry's attribute field");
// The replies are decoded with "%d" straight into the records' fields.
static_assert(std::is_same<int32_t, int>::value, "the signed fields are ints");

} // namespace tarsic4

#ifdef TARSIC4_GLOBAL_NAMES
using Tarsic4_tracking_parameters_t = tarsic4::TrackingParameters;
using Tarsic4_tracking_window_t = tarsic4::TrackingWindow;
using Tarsic4_image_data_t = tarsic4::Bitmap;
using Tarsic4_histogram_data_1_t = tarsic4::Histogram<1>;
using Tarsic4_histogram_data_2_t = tarsic4::Histogram<2>;
using Tarsic4_histogram_data_4_t = tarsic4::Histogram<4>;
using Tarsic4_histogram_data_8_t = tarsic4::Histogram<8>;
using Tarsic4_histogram_data_16_t = tarsic4::Histogram<16>;
using Tarsic4_histogram_data_32_t = tarsic4::Histogram<32>;
using Tarsic4_histogram_data_64_t = tarsic4::Histogram<64>;
using Tarsic4_statistics_data_t = tarsic4::Statistics;
using Tarsic4_tracking_data_t = tarsic4::TrackingResult;
using Tarsic4_directory_entry_t = tarsic4::DirectoryEntry;
using Tarsic4_entry_attributes_t = tarsic4::EntryAttributes;
using Tarsic4_disk_information_t = tarsic4::DiskInformation;
using Tarsic4_disk_space_t = tarsic4::DiskSpace;
#endif
