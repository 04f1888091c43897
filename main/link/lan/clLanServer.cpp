#include "main/link/lan/clLanServer.h"

#include "main/link/lan/clLanBasicSessionControler.h"

clLanServer::clLanServer(int count)
    : m_controler(new clLanBasicSessionControler(clLanBasicSessionControler::SERVER, count)) {}
clLanServer::~clLanServer() {
    delete m_controler;
}
bool clLanServer::start() {
    return m_controler->start();
}
bool clLanServer::stop() {
    return m_controler->stop();
}
bool clLanServer::isRun() const {
    return m_controler->isRun();
}
bool clLanServer::isStop() const {
    return m_controler->isStop();
}
bool clLanServer::setHandler(clLanBasicSessionHandler* handler) {
    return m_controler->setHandler(handler);
}
bool clLanServer::setListenAddress(unsigned long address, unsigned short port) {
    return m_controler->setListenAddress(address, port);
}
bool clLanServer::setListenAddress(const char* address, const char* port) {
    return m_controler->setListenAddress(address, port);
}
