// Random reply bytes into the JVS driver's receive path and its parsers.
#include "main/io/zubjvio.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

const std::uint8_t* g_data = nullptr;
std::size_t g_left = 0;

long fuzzRead(int, void* buf, std::size_t n) {
    if (g_left == 0) {
        errno = EIO; // the line is gone: the receive ends at once
        return -1;
    }
    // Hand the bytes over in pieces of up to 7, as a slow line would.
    std::size_t k = n < g_left ? n : g_left;
    if (k > 7)
        k = 7;
    std::memcpy(buf, g_data, k);
    g_data += k;
    g_left -= k;
    return static_cast<long>(k);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    zubJvioSetReadHook(fuzzRead);
    std::memset(&zubjvio_info, 0, sizeof zubjvio_info);
    zubjvio_info.fd = -1;
    std::memset(zubjvio_data, 0, sizeof zubjvio_data);
    zubjvio_info.node_n = 1;
    zubjvio_info.trx_node = 1;
    zubjvio_info.trx_channel = static_cast<std::uint8_t>(data[3] & 0x0F);
    stZubJvioData& d = zubjvio_data[1];
    const std::uint8_t f = data[1], g = data[2];
    d.pck_player = f & 0x07;
    d.pck_button = static_cast<std::uint8_t>((f >> 3) * 3);
    d.pck_coin = g & 0x07;
    d.pck_analogue_in = static_cast<std::uint8_t>((g >> 3) & 0x1F);
    d.pck_rotary = f & 0x0F;
    d.pck_key = g & 1;
    d.pck_screen = (f >> 6) & 3;
    d.pck_general_sw = static_cast<std::uint16_t>(g & 0x3F);
    d.pck_hopper = (g >> 5) & 7;
    d.pck_gout = f;
    d.pck_analogue_out = f & 7;
    d.pck_char = 1;
    d.char_len = static_cast<std::int8_t>(g & 0x1F);
    d.pck_sys = data[3] >> 7;
    for (int i = 0; i < 4; ++i)
        d.coin_ch[i].mode = (data[3] >> i) & 1 ? 3 : 0;
    g_data = data + 4;
    g_left = size - 4;
    switch (data[0] % 9) {
    case 0:
        zubJvioRx();
        break;
    case 1:
        zubJvioAckTxVsync();
        break;
    case 2:
        zubJvioAckTxIoId();
        break;
    case 3:
        zubJvioAckTxFunction();
        break;
    case 4:
        zubJvioAckTxRevision();
        break;
    case 5:
        zubJvioAckTxCoin();
        break;
    case 6:
        zubJvioAckTxHopper();
        break;
    case 7:
        zubJvioAckTxAddress();
        break;
    default: {
        char text[512];
        zubJvioRx();
        std::memcpy(zubjvio_info.txbuf, zubjvio_info.rxbuf, sizeof zubjvio_info.txbuf);
        zubjvio_info.txbuf[1] = 1;
        zubJvioAnalyzePacket(zubjvio_info.txbuf, zubjvio_info.rxbuf, text, sizeof text);
        zubJvioRxReport(text, sizeof text);
        break;
    }
    }
    zubJvioSetReadHook(nullptr);
    return 0;
}
