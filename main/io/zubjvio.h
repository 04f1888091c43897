#pragma once
// The JVS driver: the program is the master of the I/O board line; boards get
// node addresses 1..31 at bring-up, 0xFF reaches every board and every reply
// is addressed to node 0. Plain functions over three process-wide records:
// the driver state, the node records and the public node records (the only
// part the game reads and writes). Results are positive on success and the
// negative codes below on failure; nothing throws.
//
// Frame: E0, node, length n (data + sum), n - 1 data bytes, sum of node,
// length and data. After the sync every E0 or D0 goes out as D0, byte - 1.
//
// The driver's waits count "poll units" (kZubJvioTmcUnitNs of the monotonic
// clock each): a reply that has not started after 21 units is a time-out.
#include <termios.h>

#include <cstddef>
#include <cstdint>

constexpr int kZubJvioNodes = 32;
constexpr long kZubJvioTmcUnitNs = 600000;                    // one poll unit: 0.6 ms
constexpr std::uint32_t kZubJvioReconMarker = 0x5245434Eu;    // "RECN"
constexpr std::uint32_t kZubJvioMasterIdMarker = 0x4D494447u; // "MIDG"
constexpr std::uint32_t kZubJvioPlForce = 0x504C4643u;        // "PLFC"

struct stZubJvioInfo {
    std::int32_t fd;
    termios term;
    termios term_keep;
    std::uint8_t exar[4];
    std::uint8_t exar_keep[4];
    std::uint32_t in_speed, out_speed;
    std::uint32_t in_speed_keep, out_speed_keep;
    std::uint8_t node_n;
    std::uint8_t txbuf[272];
    std::uint8_t txwire[544];
    std::uint8_t rxbuf[272];
    std::uint8_t rxwire[544];
    std::uint8_t trx_node;
    std::uint8_t trx_channel;
    std::int32_t ack_time;
    std::int32_t receive_ct;
    std::int32_t rx_packet_ct;
    std::int32_t rx_step;
    std::uint8_t rx_byte;
    std::uint8_t rx_code;
    std::int32_t tx_ix, txed_ix, rx_ix, rxed_ix;
    std::int32_t con_mode;
    std::uint8_t node_ix;
    std::int32_t con_err_ct;
    std::uint32_t recon_active;
    std::uint32_t recon_enable;
    std::int32_t recon_mode;
    std::int32_t err_code, err_no, err_result;
    std::uint8_t err_send, err_receive;
    std::int32_t colour_report;
    std::uint32_t tmc_sub;
    std::int32_t tmc_count;
};

struct stZubJvioCoinCh {
    std::uint16_t coin, inc, dec;
    std::uint8_t status, sinfo;
    std::int32_t mode, retry;
    std::uint16_t cid;
};

struct stZubJvioServiceCh {
    std::uint16_t service, inc, dec, timer;
    std::int32_t mode;
};

struct stZubJvioHopperCh {
    std::uint32_t hopper;
    std::uint16_t inc, dec;
    std::uint8_t status;
    std::int32_t mode, retry;
    std::uint32_t cid;
};

struct stZubJvioData {
    std::int32_t flag, status, ct;
    std::uint8_t rev_command, rev_jv, rev_comm;
    char id[102];
    std::uint8_t cap_player, cap_button, cap_coin, cap_analogue_in, cap_rotary;
    std::uint8_t cap_key, cap_screen_channel;
    std::uint8_t cap_card, cap_hopper, cap_gout, cap_analogue_out;
    std::uint16_t cap_general_sw;
    std::uint8_t cap_backup, cap_char_x, cap_char_y, cap_analogue_bit;
    std::uint8_t cap_screen_xbit, cap_screen_ybit, cap_char_code;
    std::uint8_t uq_maker, uq_sys, uq_pl, uq_led, uq_memory_card;
    std::uint8_t pck_player, pck_button, pck_coin, pck_analogue_in, pck_rotary, pck_key, pck_screen,
        pck_hopper;
    std::uint8_t pck_gout, pck_analogue_out;
    std::uint16_t pck_general_sw;
    std::uint8_t pck_char, pck_sys;
    std::uint8_t testsw, dipsw, key;
    std::uint16_t sw[4][4];
    stZubJvioCoinCh coin_ch[4];
    stZubJvioServiceCh service_ch[4];
    std::uint16_t analogue_in[16];
    std::int16_t rotary_enc[8];
    std::uint16_t screen_x[2], screen_y[2];
    std::uint16_t gsw[8];
    stZubJvioHopperCh hopper_ch[8];
    std::uint8_t gout[30];
    std::uint16_t adout[8];
    std::int32_t char_mode;
    std::int8_t char_len;
    std::uint8_t char_text[131];
    std::uint32_t master_id_get;
};

struct stZubJvioPublic {
    std::uint8_t testsw, dipsw, key;
    std::uint16_t sw[4][4];
    stZubJvioCoinCh coin_ch[4];
    stZubJvioServiceCh service_ch[4];
    std::uint16_t analogue_in[16];
    std::uint16_t gsw[8];
    std::uint16_t adout[8];
    std::uint8_t gout[30];
};

extern stZubJvioInfo zubjvio_info;
extern stZubJvioData zubjvio_data[kZubJvioNodes];
extern stZubJvioPublic zubjvio[kZubJvioNodes];

// --- link layer
std::uint8_t zubJvioSetJvCkSum();
int zubJvioTx();
int zubJvioRx();
// Status and report bytes of the reply in rxbuf: 1 or the code (-27..-33, -50).
int zubJvioCheckStatus();
int zubJvioCheckReport(std::uint8_t report);

// --- bring-up and reconnection
int zubJvioInit(const char* options, char* log, int logSize);
void zubJvioEnd();
void zubJvioConnectionInit();
int zubJvioConnection(char* log, int logSize);
int zubJvioReconnection();
int zubJvioGetConnectionInfo(int node);
int zubJvioCheckRevisionError();
int zubJvioGetSense();
char* zubJvioGetIoId(int node, const char* which, char* out);
int zubJvioSetFuncIo(int node, const char* letter, int amount);
int zubJvioSetFuncIoUnique(int node, const char* letter, int on);
int zubJvioTxMasterIdOpenGate(int node);

// --- bring-up commands
int zubJvioTxReset(int clear);
int zubJvioTxAddress(int address);
int zubJvioTxRevision(int node);
int zubJvioTxIoId(int node);
int zubJvioTxFunction(int node);
int zubJvioAckTxAddress();
int zubJvioAckTxRevision();
int zubJvioAckTxIoId();
int zubJvioAckTxFunction();

// --- coin and payout
int zubJvioTxCoin(int node);
int zubJvioTxDecCoin(int node, int slot, int amount);
int zubJvioTxIncCoin(int node, int slot, int amount);
int zubJvioTxHopper(int node, int channel);
int zubJvioTxDecHopper(int node, int channel, int amount);
int zubJvioTxIncHopper(int node, int channel, int amount);
int zubJvioAckTxCoin();
int zubJvioAckTxDecCoin();
int zubJvioAckTxIncCoin();
int zubJvioAckTxHopper();
int zubJvioAckTxDecHopper();
int zubJvioAckTxIncHopper();
int zubJvioDecCoin(int node, int kind, int channel, int direction, std::uint16_t amount);

// --- tick exchange, PL command, master id
int zubJvioTxVsync(int node);
int zubJvioAckTxVsync();
int zubJvioTxPl(int node, int p1, int p2, std::uint32_t force);
int zubJvioAckTxPl();
int zubJvioTxMasterId(int node, const char* text);
int zubJvioAckTxMasterId();

// --- service, copy, timers
void zubJvioService();
void zubJvioService2();
void zubJvioClearTestSwitch();
extern std::uint8_t test_sw_latch;
void zubJvioTmcClear();
void zubJvioTimerStart();
int zubJvioTmcGet();
int zubJvioGetTimer();
void zubJvioTmcWait(int units);
void zubJvioWaitVsync();

// --- reports
int zubJvioTxReport(char* buffer, int size);
int zubJvioRxReport(char* buffer, int size);
int zubJvioJvioInfoReport(char* buffer, int size);
int zubJvioComReport(char* buffer, int size);
int zubJvioReport(char* buffer, int size, int node, const char* section);
char* zubJvioGetIoMonitor(int node, int line, char* buffer, int size);
int zubJvioAnalyzePacket(const std::uint8_t* sent, const std::uint8_t* received, char* buffer, int size);
int zubJvioSetError(char* buffer, int size, int used, int code, int result, int err, int send, int receive);

// --- test seam: the read the receiver polls with (read(2) by default; null restores it)
using tdZubJvioRead = long (*)(int fd, void* buf, std::size_t n);
void zubJvioSetReadHook(tdZubJvioRead hook);
