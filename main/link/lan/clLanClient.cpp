#include "main/link/lan/clLanClient.h"

#include "main/link/lan/clLanBasicSessionControler.h"
#include "main/link/lan/clLanSession.h"

clLanClient::clLanClient(int count)
    : m_controler(new clLanBasicSessionControler(clLanBasicSessionControler::CLIENT, count)), m_count(count) {
}
clLanClient::~clLanClient() {
    delete m_controler;
}
bool clLanClient::start() {
    return m_controler->start();
}
bool clLanClient::stop() {
    return m_controler->stop();
}
bool clLanClient::isRun() const {
    return m_controler->isRun();
}
bool clLanClient::isStop() const {
    return m_controler->isStop();
}
bool clLanClient::setHandler(clLanBasicSessionHandler* handler) {
    return m_controler->setHandler(handler);
}
clLanSession* clLanClient::operator[](int index) {
    return (*m_controler)[index];
}

void clLanClient::write(const clLanBuffer& frame) {
    for (int i = 0; i < m_count; ++i) {
        clLanSession* session = (*m_controler)[i];
        if (session != nullptr && session->isRun() && !session->isUdp())
            session->write(frame);
    }
}
