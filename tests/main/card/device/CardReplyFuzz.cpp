// Random bytes from the card unit into the driver's exchange and the request
// service that reads the status bytes.
#include "main/card/device/clCardDeviceGameService.h"
#include "main/card/device/clCardPrinter.h"

#include <cstdint>
#include <cstring>

namespace {

class clFuzzPort : public clSerialInterface {
public:
    const std::uint8_t* data = nullptr;
    std::size_t left = 0;
    bool open() override { return true; }
    bool close() override { return true; }
    int send(unsigned char*, int len) override { return len; }
    int receive(unsigned char* buf, int size) override {
        if (left == 0 || size <= 0)
            return 0;
        // Pieces of up to 5 bytes, as a slow line hands them over.
        std::size_t k = left < static_cast<std::size_t>(size) ? left : static_cast<std::size_t>(size);
        if (k > 5)
            k = 5;
        std::memcpy(buf, data, k);
        data += k;
        left -= k;
        return static_cast<int>(k);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    clCardPrinter* p = clCardPrinter::create(0);
    clCardDeviceGameService::create();
    clCardDeviceGameService* svc = teSingleton<clCardDeviceGameService>::sm_instance;
    auto* port = new clFuzzPort;
    port->data = data + 1;
    port->left = size - 1;
    p->setPort(port);
    p->init();
    switch (data[0] % 4) {
    case 0:
        svc->requestRead();
        break;
    case 1:
        svc->requestInsert();
        break;
    case 2:
        svc->requestGetStatus();
        break;
    default:
        svc->requestCreate();
        break;
    }
    for (int frame = 0; frame < 2000 && svc->getResult() == GCP_RESULT_BUSY; ++frame) {
        p->exec();
        svc->update();
    }
    char image[207];
    svc->getReadData(image, sizeof image);
    // Leave the service idle for the next input.
    for (int frame = 0; frame < 3000 && svc->getResult() == GCP_RESULT_BUSY; ++frame) {
        port->left = 0;
        p->errorStatus = -1;
        svc->update();
    }
    return 0;
}
