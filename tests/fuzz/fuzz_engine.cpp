// libFuzzer target: whatever the camera answers to a command, every operation returns one of
// the library's codes or a value, and never reads or writes outside its buffers.
//   cmake -S . -B build-fuzz -DTARSIC4_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
//   cmake --build build-fuzz --target fuzz_engine && build-fuzz/tests/fuzz/fuzz_engine -max_total_time=60
#include "fuzzcamera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!connectFuzzCamera() || size < 1)
        return 0;
    answerWith(data + 1, size - 1);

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
    // Values pass on as the camera sent them, negative ones too: only their reading is checked.
    case 0: (void)Tarsic.cameraRegisterRead(1); break;
    case 1: (void)Tarsic.getButtonDuration(); break;
    case 2: checkResult(Tarsic.getTrackingParameters(&parameters)); break;
    case 3: checkResult(Tarsic.trackColor()); checkResult(Tarsic.getTypeTDataPacket(&tracking)); break;
    case 4: checkResult(Tarsic.getMean()); checkResult(Tarsic.getTypeSDataPacket(&statistics)); break;
    case 5: checkResult(Tarsic.getHistogram(0, 6)); checkResult(Tarsic.getTypeHDataPacket(&histogram)); break;
    case 6: checkResult(Tarsic.trackColor()); checkResult(Tarsic.getTypeFDataPacket(&image)); break;
    case 7: checkResult(Tarsic.listDirectory(entries, 8, 3)); break;
    case 8: checkResult(Tarsic.filePrint("A.TXT", file, sizeof file, 7)); break;
    case 9: checkResult(Tarsic.diskInformation(&information)); checkResult(Tarsic.diskSpace(&space)); break;
    case 10: checkResult(Tarsic.sendFrame(3, 3, frame, 80, 0, 60, 0)); break;
    default: checkResult(Tarsic.sendBitmap(&image)); break;
    }
    Tarlink.close();
    return 0;
}
