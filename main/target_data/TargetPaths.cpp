#include "main/target_data/TargetPaths.h"

#include "main/util/system/nsSettings.h"

namespace nsTargetPaths {

std::string targetFolder() {
    return nsSettings::storePath("target");
}
std::string usbMountPoint() {
    return nsSettings::storePath("usb");
}
std::string usbDataFolder() {
    return nsSettings::storePath("usb/data");
}
std::string usbDevice() {
    return nsSettings::value("ARCADE_USB_DEVICE", "/dev/scsi/host0/bus0/target0/lun0/part1");
}

} // namespace nsTargetPaths

std::string CAR0_FILE() {
    return nsSettings::value("ARCADE_CAR0_TRAIL", "/tmp/car0.trail");
}
std::string REC_CAR0_FILE() {
    return nsSettings::value("ARCADE_REC_CAR0_TRAIL", "/tmp/rec-car0.trail");
}
