#pragma once
// Where target records live and the files they share with the race. The
// folders sit under the store root (ARCADE_STORE_ROOT); the run files and the
// USB memory device keep their cabinet defaults unless the environment says
// otherwise:
//   ARCADE_CAR0_TRAIL      /tmp/car0.trail        the drive handed to the race
//   ARCADE_REC_CAR0_TRAIL  /tmp/rec-car0.trail    the drive the race records
//   ARCADE_USB_DEVICE      /dev/scsi/host0/bus0/target0/lun0/part1
#include <string>

namespace nsTargetPaths {

// <store root>/target: one file per record.
std::string targetFolder();
// <store root>/usb: where the USB memory is mounted.
std::string usbMountPoint();
// <store root>/usb/data: the record files on the USB memory.
std::string usbDataFolder();
// The first partition of the USB memory (vfat).
std::string usbDevice();

// The ending of every record file and the pattern that lists them.
inline constexpr const char* kFileSuffix = ".target.gz";
inline constexpr const char* kFilePattern = "*.target.gz";

} // namespace nsTargetPaths

// The opponent's drive that the race plays, and the player's drive it records.
std::string CAR0_FILE();
std::string REC_CAR0_FILE();
